#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "batch/selection.h"
#include "platform/gui/form.h"
#include "platform/registry/registry.h"
#include "season/season.h"
#include "season/season_number.h"
#include "season/snow.h"
#include "settings/work_files.h"

class QAction;
class QDragEnterEvent;
class QDropEvent;
class QGroupBox;
class QLabel;
class QMenu;
class QPoint;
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
    // Below the layout: what the last batch, save or undo did. Nothing is said of a selection.
    QLabel *StatusLine = nullptr;
    // What a right-click on either batch button opens; its one item undoes the last batch, and is disabled while the
    // backup store holds no run.
    QMenu *BatchMenu = nullptr;
    QAction *UndoLastBatchItem = nullptr;

    // Asks what Yes or No answers, in the window's box; a test puts its own answer in its place.
    std::function<bool(const std::string &question)> AskYesNo;

    // The handlers the layout binds by name; Button2Click and Button6Click, which show the selection's winter and fall
    // results in their previews and work files, are called by the others.
    Q_INVOKABLE void Button2Click(QObject *Sender);
    Q_INVOKABLE void Button3Click(QObject *Sender);
    Q_INVOKABLE void Button6Click(QObject *Sender);
    Q_INVOKABLE void Button5Click(QObject *Sender);
    Q_INVOKABLE void FormClose(QObject *Sender, hoarvale::platform::TCloseAction &Action);
    Q_INVOKABLE void FileListBox1Change(QObject *Sender);
    Q_INVOKABLE void ViewClick(QObject *Sender);
    Q_INVOKABLE void Image2DblClick(QObject *Sender);
    Q_INVOKABLE void DirectoryListBox2Change(QObject *Sender);

    // Puts back the files the newest batch run kept, through the same code as `hoarvale restore`. Those that changed
    // since the run are named in a Yes/No box before anything is replaced: Yes replaces them too, No leaves them. The
    // status line says what was put back.
    void UndoLastBatch();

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

    // Where a batch writes its results and what a close stores: the destination folder, or the folder the
    // destination list shows when it has none.
    std::string BatchDestination() const;
    // The numbers in the two season fields.
    season::SeasonNumbers Numbers() const;
    // Shows what a selection came to: a converted texture in all three previews and both work files; on an error the
    // season previews and work files are emptied, so that they never show another texture's result, and the error is
    // raised with the platform's message.
    void ShowSelection(const batch::SelectOutcome &outcome);
    // Selects the file in the source list without converting it again: the selection has been made already.
    void ListSelected(const std::string &path);
    const batch::TextureSelection &Selection() const { return selection_; }
    // The seasons the window shows, each with a preview and a work file of its own.
    static constexpr std::array kShownSeasons = settings::kWindowSeasons;
    // The preview that shows the season's result; none for a season the window does not show.
    platform::TImage *Preview(season::Season season) const;

protected:
    // A bitmap dropped on the window is opened as OpenTexture does, and a folder becomes the source folder as a click
    // in the folder list makes it; anything else is refused.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Opens the batch menu at the point of the screen, its item enabled only when there is a run to undo.
    void ShowBatchMenu(const QPoint &where);
    // The tooltips that say what a control does: the batch buttons name the list and the destination folder, so they
    // follow the destination.
    void ShowTooltips();
    void ShowStatus(const std::string &text);

    // Shows the selected texture in the source preview: the part of it the preview shows, read from its file, unless
    // it is held whole.
    void ShowTexture();
    // Shows the selection's result of the season in its preview and writes it to the season's work file.
    void ShowResult(season::Season season);
    // The season's result as a whole file, for a texture whose pixels its preview cannot take.
    std::vector<std::uint8_t> WholeResult(season::Season season) const;
    // Writes the selection's result to the season's work file; raises EFOpenError, with no work file left and the
    // season's preview emptied, when it cannot: a save copies the work file, so the preview shows only what it holds.
    void WriteWorkFile(season::Season season);
    // Empties the season's preview and removes its work file, so that neither shows a result the other does not.
    void EmptySeason(season::Season season);
    void RemoveWorkFiles();
    // Runs the season's batch over the texture list; a texture that cannot be selected ends it with its error.
    void RunSeasonBatch(season::Season season);

    // The one snow sequence of the program: every winter conversion of the process continues it.
    season::SnowGenerator snow_;
    // The selected texture and its results, which the previews, the work files and the batch all take. Only the front
    // of a texture is held, as the command line holds it: results are written with the rest copied from the file, and
    // the previews hold the one picture of the texture's pixels between them.
    batch::TextureSelection selection_{snow_, texture_file::Holding::Front};
    // Set while the source list follows a selection already made, which must not be converted again.
    bool listFollowsSelection_ = false;
    // Set while a batch runs: the work files wait for its end.
    bool workFilesAfterRun_ = false;
};

}  // namespace hoarvale::app
