// What each control says of itself when the pointer rests on it.
#include <QPushButton>
#include <string>

#include "app/main_window.h"
#include "controls/numedit.h"
#include "platform/gui/image.h"
#include "season/season.h"
#include "settings/stored_settings.h"

namespace hoarvale::app {

namespace {

// Made for bounds that are whole numbers: std::to_string on a double would show 12 as "12.000000".
// The cast drops any fraction rather than rounding it.
std::string WholeNumber(double number)
{
    return std::to_string(static_cast<long>(number));
}

}  // namespace

// The texts hold the list's path and the destination folder as they are at the time of the call,
// so a later change of either shows only once this has run again.
void TForm1::ShowTooltips()
{
    Image1->setToolTip(
        QStringLiteral("The selected texture as it is: choose another in the list on the left, or drop a "
                       "bitmap or a folder on the window"));
    for (const season::Season season : kShownSeasons) {
        const std::string name(season::SeasonName(season));
        Preview(season)->setToolTip(
            QString::fromStdString("Double-click to save the " + name + " result under a name of your choice"));
        // Winter's batch button is Button3; any other season shown gets its text on Button5.
        QPushButton *button = season == season::Season::Winter ? Button3 : Button5;
        button->setToolTip(QString::fromStdString("Writes the " + name +
                                                  " variant of every texture the list names, keeping the files it "
                                                  "replaces.\nList: " +
                                                  ListFilePath + "\nInto: " + BatchDestination() +
                                                  "\nRight-click to undo the last batch."));
    }
    // The fields take no minus sign; the lowest number typed is 0.
    NumEdit1->setToolTip(QString::fromStdString("Palette colours lighter than this turn to snow in winter: from 0 to " +
                                                WholeNumber(settings::kWinterField.max) + ", the lower the more snow"));
    // As for winter, the upper bound is read from the settings' field, so that the tooltip follows
    // when that limit is changed.
    NumEdit2->setToolTip(QString::fromStdString("How far fall warms every colour towards red: from 0 to " +
                                                WholeNumber(settings::kFallField.max)));
}

}  // namespace hoarvale::app
