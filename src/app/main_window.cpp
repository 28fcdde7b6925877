#include "app/main_window.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <system_error>
#include <tuple>

#include "app/app_icon.h"
#include "app/status_texts.h"
#include "app/window_batch_host.h"
#include "batch/backup_store.h"
#include "batch/batch_run.h"
#include "controls/numedit.h"
#include "platform/base/beep.h"
#include "platform/base/exceptions.h"
#include "platform/base/file_fault.h"
#include "platform/base/native_path.h"
#include "platform/base/paths.h"
#include "platform/files/file_copy.h"
#include "platform/files/folders.h"
#include "platform/gui/application.h"
#include "platform/gui/directory_list_box.h"
#include "platform/gui/dispatch.h"
#include "platform/gui/drive_combo_box.h"
#include "platform/gui/file_list_box.h"
#include "platform/gui/image.h"
#include "platform/gui/save_dialog.h"
#include "platform/gui/updown.h"
#include "season/season.h"
#include "season/season_number.h"
#include "season/snow.h"
#include "season/texture_layout.h"
#include "settings/locations.h"
#include "settings/stored_settings.h"
#include "settings/work_files.h"
#include "ui_main_window.h"

namespace hoarvale::app {

TForm1::TForm1(QWidget *owner) : TForm(owner)
{
    // 1. The window and its controls from the stored layout, with the event bindings.
    Ui::TForm1 layout;
    layout.setupUi(this);
    // The fields' limits are the ones the command line starts from too.
    layout.NumEdit1->setMax(settings::kWinterField.max);
    layout.NumEdit1->setMin(settings::kWinterField.min);
    layout.NumEdit2->setMax(settings::kFallField.max);
    layout.NumEdit2->setMin(settings::kFallField.min);
    // The mask is the one the command line lists summer textures by.
    layout.FileListBox1->SetMask(std::string(season::kSummerMask));
    Loaded();
    Image1 = layout.Image1;
    Image2 = layout.Image2;
    NumEdit1 = layout.NumEdit1;
    UpDown1 = layout.UpDown1;
    Button3 = layout.Button3;
    Label1 = layout.Label1;
    Button5 = layout.Button5;
    NumEdit2 = layout.NumEdit2;
    UpDown2 = layout.UpDown2;
    Label2 = layout.Label2;
    DriveComboBox1 = layout.DriveComboBox1;
    DirectoryListBox1 = layout.DirectoryListBox1;
    FileListBox1 = layout.FileListBox1;
    View = layout.View;
    Image3 = layout.Image3;
    save = layout.save;
    GroupBox1 = layout.GroupBox1;
    DriveComboBox2 = layout.DriveComboBox2;
    DirectoryListBox2 = layout.DirectoryListBox2;
    StatusLine = layout.StatusLine;
    setWindowIcon(AppIcon());
    setAcceptDrops(true);
    AskYesNo = [this](const std::string &question) {
        return QMessageBox::question(this, QString::fromStdString(platform::Application->Title()),
                                     QString::fromStdString(question), QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    BatchMenu = new QMenu(this);
    UndoLastBatchItem = BatchMenu->addAction(QStringLiteral("Undo the Last Batch"));
    connect(UndoLastBatchItem, &QAction::triggered, this, [this] { platform::Dispatch([this] { UndoLastBatch(); }); });
    for (QPushButton *button : {Button3, Button5}) {
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(button, &QWidget::customContextMenuRequested, this,
                [this, button](const QPoint &where) { ShowBatchMenu(button->mapToGlobal(where)); });
    }

    // 2. The location texts start empty, as declared. 3. The program's own folder and texture list.
    const settings::ProgramLocations program = settings::ResolveProgramLocations();
    ProgramFolder = program.programFolder;
    ListFilePath = program.listFilePath;

    // 4. The host's texture folder, with one beep when the host is not installed.
    const settings::HostLocations host = settings::LookUpHost();
    if (host.hostFolder.empty())
        platform::MessageBeep();
    HostFolder = host.hostFolder;
    TextureFolder = host.textureFolder;

    // 5. The store; a stored texture folder wins over the host's.
    SettingsFile = settings::OpenSettingsStore();
    settings::StartingSettings starting;
    starting.textureFolder = TextureFolder;
    starting.destinationFolder = settings::StartingDestination({}, ProgramFolder, host.textureFolder);
    try {
        starting = settings::ReadStartingSettings(*SettingsFile, TextureFolder, ProgramFolder);
    } catch (const platform::ERegistryException &error) {
        // A value of another type is shown in the usual box; the window then starts with the defaults, as with a
        // store that cannot be read, rather than never opening until the registry is mended by hand.
        platform::Application->HandleException(error);
    }
    TextureFolder = starting.textureFolder;
    // Everything the window needs of the stores is read; a large hive file is not kept in memory while it runs.
    platform::ForgetRegistryReads();

    // 6. One guarded step, without a message: a texture folder that cannot be entered leaves both lists at the
    // working directory and the destination empty until the user picks one. A batch run without a destination
    // writes where the destination list shows, never into an empty path.
    try {
        DirectoryListBox1->SetDirectory(TextureFolder);
        DirectoryListBox2->SetDirectory(starting.destinationFolder);
    } catch (const std::exception &) {
    }

    // 7. The stored season numbers; the fields hold them within their limits.
    NumEdit1->setNumber(static_cast<double>(starting.numbers.Of(season::Season::Winter)));
    NumEdit2->setNumber(static_cast<double>(starting.numbers.Of(season::Season::Fall)));
    ShowTooltips();
}

TForm1::~TForm1() = default;

void TForm1::Button2Click(QObject *)
{
    ShowResult(season::Season::Winter);
}

void TForm1::Button3Click(QObject *)
{
    RunSeasonBatch(season::Season::Winter);
}

void TForm1::Button6Click(QObject *)
{
    ShowResult(season::Season::Fall);
}

void TForm1::Button5Click(QObject *)
{
    RunSeasonBatch(season::Season::Fall);
}

void TForm1::FormClose(QObject *, platform::TCloseAction &)
{
    try {
        // After a close that stored everything, a later one (when the window was kept open) needs the store again.
        if (!SettingsFile)
            SettingsFile = settings::OpenSettingsStore();
        settings::StoreSettings(
            SettingsFile,
            {.textureFolder = TextureFolder, .numbers = Numbers(), .destinationFolder = BatchDestination()});
    } catch (const platform::Exception &error) {
        // A store that cannot be written would fail every close alike: say once what is lost, and close all the
        // same, so the user is never kept in the window.
        platform::Application->HandleException(
            platform::ERegistryException(error.Message() + ". The settings were not stored"));
    }
    RemoveWorkFiles();
}

void TForm1::FileListBox1Change(QObject *)
{
    TextureFolder = DirectoryListBox1->Directory();
    SourceFile = FileListBox1->FileName();
    if (listFollowsSelection_)
        return;
    // With nothing chosen in the list, the texture chosen next is converted whatever it is.
    if (SourceFile.empty())
        selection_.Clear();
    ViewClick(nullptr);
}

void TForm1::ViewClick(QObject *)
{
    const std::string selected = FileListBox1->FileName();
    if (selected.empty())
        return;
    // A work file is the window's own result: converted as a texture, it would be replaced, or removed on a
    // failure, while it is the source.
    for (const season::Season season : kShownSeasons) {
        if (platform::SameFile(platform::PathOf(selected), settings::WorkFilePath(season)))
            throw platform::EFOpenError(platform::CannotOpenFileMessage(selected));
    }
    ShowSelection(selection_.SelectAgain(selected, Numbers()));
}

void TForm1::Image2DblClick(QObject *Sender)
{
    if (!save->Execute())
        return;
    save->SetInitialDir(platform::ExtractFileDir(save->FileName()));
    for (const season::Season season : kShownSeasons) {
        if (Sender != Preview(season))
            continue;
        // Nothing converted yet, or a folder that cannot be written: the box names the file and why.
        const std::optional<platform::CopyFailure> failed =
            platform::FileCopy(platform::TextOf(settings::WorkFilePath(season)), save->FileName(), false);
        if (!failed) {
            ShowStatus(SavedStatus(save->FileName()));
            return;
        }
        if (failed->side == platform::CopyFailure::Side::Source)
            throw platform::EFOpenError(failed->Message());
        throw platform::EFCreateError(failed->Message());
    }
}

void TForm1::DirectoryListBox2Change(QObject *)
{
    DestinationFolder = DirectoryListBox2->Directory();
    ShowTooltips();
}

std::string TForm1::BatchDestination() const
{
    // Never the root by accident: without a folder of its own the result lands where the destination list shows.
    if (DestinationFolder.empty())
        return DirectoryListBox2->Directory();
    return DestinationFolder;
}

season::SeasonNumbers TForm1::Numbers() const
{
    return {season::SeasonInteger(NumEdit1->Number()), season::SeasonInteger(NumEdit2->Number())};
}

void TForm1::ShowSelection(const batch::SelectOutcome &outcome)
{
    if (outcome.error) {
        // A texture that loads keeps its preview when only a result fails; nothing of another texture's results
        // stays.
        if (outcome.failedResult)
            ShowTexture();
        else
            Image1->Picture()->Bitmap()->Clear();
        selection_.Clear();
        RemoveWorkFiles();
        for (platform::TImage *preview : {Image2, Image3})
            preview->Picture()->Bitmap()->Clear();
        platform::RaiseFileError(*outcome.error);
    }
    if (!outcome.converted)
        return;
    ShowTexture();
    try {
        Button2Click(nullptr);
    } catch (const std::exception &) {
        // Fall is never reached: nothing of the texture before may stay in its preview or work file.
        EmptySeason(season::Season::Fall);
        throw;
    }
    Button6Click(nullptr);
}

platform::TImage *TForm1::Preview(season::Season season) const
{
    // The layout's season previews, in the order of kShownSeasons: a season the window shows stops the build here
    // until it has one.
    const auto previews = std::to_array({Image2, Image3});
    static_assert(std::tuple_size_v<decltype(previews)> == kShownSeasons.size(), "a shown season has no preview");
    const auto shown = std::ranges::find(kShownSeasons, season);
    return shown == kShownSeasons.end() ? nullptr : previews[static_cast<std::size_t>(shown - kShownSeasons.begin())];
}

void TForm1::ShowTexture()
{
    platform::TBitmap *shown = Image1->Picture()->Bitmap();
    if (selection_.Texture().size() == selection_.TextureBytes())
        shown->LoadFromBytes(selection_.Texture());
    else
        shown->LoadCornerFromFile(selection_.Path(), Image1->width(), Image1->height());
}

void TForm1::ShowResult(season::Season season)
{
    platform::TBitmap *shown = Preview(season)->Picture()->Bitmap();
    const std::span<const std::uint8_t> result = selection_.Result(season);
    // A result differs from its texture only in its colour table, so a texture whose pixels lie beyond it shows them
    // in the result's colours; only another kind of texture is shown from the whole result.
    if (result.size() == selection_.TextureBytes())
        shown->LoadFromBytes(result);
    else if (!shown->LoadRecoloured(*Image1->Picture()->Bitmap(), result, selection_.TextureBytes(),
                                    season::kPixelOffset))
        shown->LoadFromBytes(WholeResult(season));
    if (!workFilesAfterRun_)
        WriteWorkFile(season);
}

std::vector<std::uint8_t> TForm1::WholeResult(season::Season season) const
{
    const std::span<const std::uint8_t> front = selection_.Result(season);
    std::vector<std::uint8_t> whole(front.begin(), front.end());
    std::ifstream file(platform::PathOf(selection_.Path()), std::ios::binary);
    file.seekg(static_cast<std::streamoff>(front.size()));
    whole.resize(static_cast<std::size_t>(selection_.TextureBytes()));
    file.read(reinterpret_cast<char *>(whole.data() + front.size()),
              static_cast<std::streamsize>(whole.size() - front.size()));
    // A texture cut short since it was read shows as the file it now is: what the decoder makes of it.
    whole.resize(front.size() + static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
    return whole;
}

void TForm1::WriteWorkFile(season::Season season)
{
    // A save copies the work file, so it must hold what the preview shows or be gone, and the preview with it.
    const std::filesystem::path workFile = settings::WorkFilePath(season);
    if (settings::PrepareWorkFolder() && !selection_.WriteResult(season, platform::TextOf(workFile)))
        return;
    EmptySeason(season);
    throw platform::EFOpenError(platform::CannotOpenFileMessage(platform::TextOf(workFile)));
}

void TForm1::EmptySeason(season::Season season)
{
    // Only a file goes: whatever else stands in the work file's place is not the window's to remove.
    const std::filesystem::path workFile = settings::WorkFilePath(season);
    std::error_code error;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(workFile, error)))
        std::filesystem::remove(workFile, error);
    Preview(season)->Picture()->Bitmap()->Clear();
}

void TForm1::ListSelected(const std::string &path)
{
    const QScopedValueRollback following(listFollowsSelection_, true);
    FileListBox1->SetFileName(path);
}

void TForm1::RunSeasonBatch(season::Season season)
{
    WindowBatchHost host(*this);
    batch::BatchReport report;
    const auto showCounts = [&] {
        const BatchCounts counts{season, BatchDestination(), report.written, static_cast<int>(report.kept),
                                 host.Unwritten()};
        ShowStatus(report.listProblem ? "The texture list " + ListFilePath + " was not read: " + *report.listProblem
                                      : BatchStatus(counts));
    };
    {
        // Nobody can save while the run holds the window, so only the last selection's work files are written, once
        // the run is over.
        const QScopedValueRollback afterRun(workFilesAfterRun_, true);
        try {
            report = batch::RunBatch(platform::PathOf(ListFilePath), season, selection_, host);
        } catch (const std::exception &) {
            RemoveWorkFiles();
            throw;
        }
    }
    if (report.stopped)
        platform::Application->HandleException(platform::EInOutError(*report.stopped));
    showCounts();
    // One box for every result that was not written, shown now so that a texture that ended the run still gets its
    // own.
    if (const std::optional<std::string> unwritten = host.UnwrittenMessage())
        platform::Application->HandleException(platform::EInOutError(*unwritten));
    if (!report.failure) {
        if (!selection_.Empty()) {
            try {
                WriteWorkFile(season::Season::Winter);
            } catch (const std::exception &) {
                EmptySeason(season::Season::Fall);
                throw;
            }
            WriteWorkFile(season::Season::Fall);
        }
        return;
    }
    // The list shows the texture that ended the run, as the box names what was wrong with it.
    try {
        ListSelected(report.failure->path);
    } catch (const platform::Exception &) {
    }
    ShowSelection({report.failure, false, report.failedResult});
}

void TForm1::ShowStatus(const std::string &text)
{
    StatusLine->setText(QString::fromStdString(text));
    // A long folder is cut off at the window's edge; the whole text is a rest of the pointer away.
    StatusLine->setToolTip(StatusLine->text());
}

void TForm1::RemoveWorkFiles()
{
    for (const season::Season season : kShownSeasons) {
        std::error_code error;
        std::filesystem::remove(settings::WorkFilePath(season), error);
    }
}

}  // namespace hoarvale::app
