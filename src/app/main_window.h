#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/registry.h"
#include "platform/gui/form.h"
#include "season/season.h"
#include "season/snow.h"

class QDragEnterEvent;
class QDropEvent;
class QGroupBox;
class QLabel;
class QPushButton;

namespace hoarvale::controls {
class TNumEdit;
}

namespace hoarvale::platform {
class TDirectoryListBox;
class TDriveComboBox;
class TFileListBox;
class TImage;
class TSaveDialog;
class TUpDown;
}  // namespace hoarvale::platform

namespace hoarvale::app {

// The one window: the three previews, the two season fields with their spinners, the source and destination
// folder lists and the buttons. Its controls, their settings and the events they raise come from the stored layout
// (main_window.ui); the handlers are bound to the events by their names.
class TForm1 : public platform::TForm {
    Q_OBJECT

public:
    // Builds the window from the layout, finds the locations, reads the stored settings and puts them into the
    // lists and fields. The window is not shown.
    explicit TForm1(QWidget *owner);
    ~TForm1() override;

    // The controls, bound from the stored layout. Owned by the window.
    platform::TImage *Image1 = nullptr;
    platform::TImage *Image2 = nullptr;
    controls::TNumEdit *NumEdit1 = nullptr;
    platform::TUpDown *UpDown1 = nullptr;
    QPushButton *Button3 = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *Button5 = nullptr;
    controls::TNumEdit *NumEdit2 = nullptr;
    platform::TUpDown *UpDown2 = nullptr;
    QLabel *Label2 = nullptr;
    platform::TDriveComboBox *DriveComboBox1 = nullptr;
    platform::TDirectoryListBox *DirectoryListBox1 = nullptr;
    platform::TFileListBox *FileListBox1 = nullptr;
    QPushButton *View = nullptr;
    platform::TImage *Image3 = nullptr;
    platform::TSaveDialog *save = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    platform::TDriveComboBox *DriveComboBox2 = nullptr;
    platform::TDirectoryListBox *DirectoryListBox2 = nullptr;

    // The handlers the layout binds by name; Button2Click and Button6Click are called by the others.
    Q_INVOKABLE void Button2Click(QObject *Sender);
    Q_INVOKABLE void Button3Click(QObject *Sender);
    Q_INVOKABLE void Button6Click(QObject *Sender);
    Q_INVOKABLE void Button5Click(QObject *Sender);
    Q_INVOKABLE void FormClose(QObject *Sender, hoarvale::platform::TCloseAction &Action);
    Q_INVOKABLE void FileListBox1Change(QObject *Sender);
    Q_INVOKABLE void ViewClick(QObject *Sender);
    Q_INVOKABLE void Image2DblClick(QObject *Sender);
    Q_INVOKABLE void DirectoryListBox2Change(QObject *Sender);

    // Selects the file as if chosen in the source list: its folder becomes the texture folder and the previews show
    // it and its two seasons. What goes wrong (a missing file, one that is no bitmap) goes to the error box as it
    // does for a click, and a missing file changes nothing.
    void OpenTexture(const std::string &path);

    // The locations the window works with.
    std::string ProgramFolder;
    std::string TextureFolder;
    std::string HostFolder;
    std::string ListFilePath;
    std::string SourceFile;
    std::string DestinationFolder;

    // The settings store, open from construction until a close has stored the settings.
    std::unique_ptr<platform::TRegIniFile> SettingsFile;

protected:
    // A bitmap dropped on the window is opened as OpenTexture does; anything else is refused.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Converts SourceFile into the season's work file with the field's number and shows the work file in the
    // preview. A source that cannot be converted leaves the work file as it was; the preview is reloaded anyway.
    void ConvertSelected(season::Season season, controls::TNumEdit *field, platform::TImage *preview);
    // Converts SourceFile into the work file; raises the bitmap error, with the work file kept, when the result is
    // no bitmap.
    void UpdateWorkFile(const std::filesystem::path &workFile, season::Season season, std::int32_t number);

    // The one snow sequence of the program: every winter conversion of the process continues it.
    season::SnowGenerator snow_;
};

}  // namespace hoarvale::app
