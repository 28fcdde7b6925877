/*
 * Asks for a file name until the user gives an acceptable one or cancels. Each answer, from the
 * Answer handler or Qt's dialog, is first completed to a full name, then checked against existing
 * files, and only then stored. Names, folder and filter are kept as byte strings in the file
 * system's encoding and converted to QString where Qt needs them.
 */
#include "platform/gui/save_dialog.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>
#include <filesystem>

#include "platform/base/native_path.h"
#include "platform/base/paths.h"
#include "platform/files/folders.h"
#include "platform/gui/application.h"

namespace hoarvale::platform {

namespace {

QString Local(const std::string &text)
{
    return QFile::decodeName(text.c_str());
}

std::string Bytes(const QString &text)
{
    return QFile::encodeName(text).toStdString();
}

// "Windows Bitmap|*.bmp" becomes Qt's "Windows Bitmap (*.bmp)".
QStringList NameFilters(const std::string &filter)
{
    // The parts are taken in pairs, and a last part without a partner is dropped.
    // "Images|*.bmp;*.png" gives "Images (*.bmp *.png)", since Qt separates patterns by spaces.
    QStringList parts = Local(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(QLatin1Char(';'), ' '));
    return filters;
}

}  // namespace

TSaveDialog::TSaveDialog(QObject *owner) : QObject(owner) {}

bool TSaveDialog::Execute()
{
    while (true) {
        const std::optional<std::string> typed = AskForName();
        if (!typed || typed->empty())
            return false;
        // Completed before the check, so the file asked about is the one returned: "map" with the
        // extension "bmp" is looked up as "map.bmp".
        const std::string name = Completed(*typed);
        // With an error code, exists() returns false on failure instead of throwing, so the name
        // is then accepted without a question.
        std::error_code error;
        if (options_.testFlag(ofOverwritePrompt) && std::filesystem::exists(PathOf(name), error) &&
            !AskToOverwrite(name))
            continue;
        fileName_ = name;
        return true;
    }
}

QString TSaveDialog::DefaultExtText() const
{
    return Local(defaultExt_);
}

void TSaveDialog::setDefaultExt(const QString &extension)
{
    defaultExt_ = Bytes(extension);
}

QString TSaveDialog::FilterText() const
{
    return Local(filter_);
}

void TSaveDialog::setFilter(const QString &filter)
{
    filter_ = Bytes(filter);
}

std::optional<std::string> TSaveDialog::AskForName() const
{
    if (Answer)
        return Answer(*this);
    QFileDialog dialog(nullptr, QString(), Local(initialDir_));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // This dialog completes the extension and asks about overwriting itself, the same way for every answer.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(NameFilters(filter_));
    if (!fileName_.empty())
        dialog.selectFile(Local(fileName_));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return Bytes(dialog.selectedFiles().constFirst());
}

bool TSaveDialog::AskToOverwrite(const std::string &fileName) const
{
    if (ConfirmOverwrite)
        return ConfirmOverwrite(fileName);
    const QString question = QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(Local(fileName));
    // No is the default button, so pressing Enter does not agree to replace the file.
    return QMessageBox::warning(nullptr, QString::fromStdString(Application->Title()), question,
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

std::string TSaveDialog::Completed(const std::string &typed) const
{
    std::string name = typed;
    if (!PathOf(name).is_absolute())
        name = JoinPath(initialDir_.empty() ? GetCurrentDir() : initialDir_, name);
    // Only the last part of the path is searched, so a dot in a folder name such as "v1.2" does
    // not count as an extension. A name ending in a dot has one and stays as typed.
    if (!defaultExt_.empty() && ExtractFileName(name).find('.') == std::string::npos)
        name += "." + defaultExt_;
    return name;
}

}  // namespace hoarvale::platform
