#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <string>

namespace hoarvale::platform {

// The save dialog: asks the user for a file name. A name typed without an extension gets DefaultExt; with
// ofOverwritePrompt an existing file is accepted only after the user confirms, otherwise the dialog asks again.
// FileName and InitialDir stay from one use to the next.
class TSaveDialog : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString DefaultExt READ DefaultExtText WRITE setDefaultExt)
    Q_PROPERTY(QString Filter READ FilterText WRITE setFilter)
    Q_PROPERTY(TOpenOptions Options READ Options WRITE setOptions)

public:
    enum TOpenOption { ofOverwritePrompt = 0x1 };
    Q_DECLARE_FLAGS(TOpenOptions, TOpenOption)
    Q_FLAG(TOpenOptions)

    // What the user answers when the dialog runs: the name typed or chosen (relative names count from the folder
    // shown), or nothing for Cancel.
    using AnswerHandler = std::function<std::optional<std::string>(const TSaveDialog &dialog)>;
    // Whether the user agrees to replace the existing file of that name.
    using ConfirmHandler = std::function<bool(const std::string &fileName)>;

    explicit TSaveDialog(QObject *owner);

    // Runs the dialog; true when the user confirmed a name, which FileName then holds in full.
    bool Execute();

    const std::string &FileName() const { return fileName_; }
    void SetFileName(const std::string &fileName) { fileName_ = fileName; }
    const std::string &InitialDir() const { return initialDir_; }
    void SetInitialDir(const std::string &folder) { initialDir_ = folder; }

    const std::string &DefaultExt() const { return defaultExt_; }
    QString DefaultExtText() const;
    void setDefaultExt(const QString &extension);

    // Pairs of description and pattern separated by '|', as "Windows Bitmap|*.bmp".
    const std::string &Filter() const { return filter_; }
    QString FilterText() const;
    void setFilter(const QString &filter);

    TOpenOptions Options() const { return options_; }
    void setOptions(TOpenOptions options) { options_ = options; }

    // Stand-ins for the person in front of the dialog; while unset, Qt's file dialog and a question box ask.
    AnswerHandler Answer;
    ConfirmHandler ConfirmOverwrite;

private:
    std::optional<std::string> AskForName() const;
    bool AskToOverwrite(const std::string &fileName) const;
    std::string Completed(const std::string &typed) const;

    std::string fileName_;
    std::string initialDir_;
    std::string defaultExt_;
    std::string filter_;
    TOpenOptions options_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TSaveDialog::TOpenOptions)

}  // namespace hoarvale::platform
