/*
 * Holds the program's one application object, which owns the forms, runs Qt's event loop and
 * reports errors. CreateForm hands each form to Adopt, Run shows the first of them and blocks, and
 * Terminate makes the loop return.
 */
#include "platform/gui/application.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QWidget>

#include "platform/base/beep.h"
#include "platform/base/paths.h"
#include "platform/base/sysutils.h"

namespace hoarvale::platform {

namespace {
TApplication theApplication;
}  // namespace

TApplication *const Application = &theApplication;

void TApplication::Initialize()
{
    // The desktop's beep reaches a user who started the window without a terminal.
    SetBeepHandler([] { QApplication::beep(); });
}

void TApplication::Run()
{
    // With no form to show, the loop is never entered, as no window could end it.
    if (mainForm_ == nullptr)
        return;
    mainForm_->show();
    QApplication::exec();
}

void TApplication::Terminate()
{
    QCoreApplication::quit();
}

void TApplication::DestroyForms()
{
    // Newest first, so the main form, adopted first, goes last; the vector's own clearing promises
    // no such order.
    while (!forms_.empty())
        forms_.pop_back();
    mainForm_ = nullptr;
}

void TApplication::Adopt(std::unique_ptr<QWidget> form)
{
    // Taken before the move below, which leaves the parameter null.
    if (mainForm_ == nullptr)
        mainForm_ = form.get();
    forms_.push_back(std::move(form));
}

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
    const std::string file = ExtractFileName(path);
    // "/opt/MyTool.v2.exe" is cut to "MyTool" and becomes "Mytool"; a name starting with '.' gives
    // an empty title.
    const std::string_view name = std::string_view(file).substr(0, file.find('.'));
    if (name.empty())
        return {};
    return name.front() + LowerCase(name.substr(1));
}

}  // namespace hoarvale::platform
