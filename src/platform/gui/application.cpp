#include "application.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QString>

#include <cctype>

namespace hoarvale::platform {

namespace {
TApplication theApplication;
}  // namespace

TApplication *const Application = &theApplication;

std::string TApplication::Title() const
{
    if (QCoreApplication::instance() == nullptr)
        return {};
    return TitleFromExecutable(QCoreApplication::applicationFilePath().toStdString());
}

void TApplication::HandleException(const std::exception &error)
{
    if (OnException)
        OnException(error);
    else
        ShowException(error);
}

void TApplication::ShowException(const std::exception &error)
{
    const std::string message = std::string(error.what()) + ".";
    QMessageBox::critical(nullptr, QString::fromStdString(Title()), QString::fromStdString(message));
}

std::string TitleFromExecutable(std::string_view path)
{
    const std::size_t slash = path.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    name = name.substr(0, name.find('.'));
    std::string title(name);
    for (std::size_t i = 1; i < title.size(); ++i)
        title[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(title[i])));
    return title;
}

}  // namespace hoarvale::platform
