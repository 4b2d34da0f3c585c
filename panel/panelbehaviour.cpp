#include "app/mainwindow.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QStandardPaths>

#include "alerts/qpopupwidget.h"
#include "base/logging.h"
#include "panel/settingskeeper.h"
#include "panel/ui_mainwindow.h"

namespace {

// Says on the panel that a save failed, naming the file and the reason; one
// message at a time, updated by a later failure.
void showSaveFailure(QWidget *panel, const QString &file, const QString &reason)
{
    const QString name = QStringLiteral("saveFailureMessage");
    QMessageBox *box = panel->findChild<QMessageBox *>(name, Qt::FindDirectChildrenOnly);
    if (!box) {
        box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Settings not saved"), QString(),
                              QMessageBox::Ok, panel);
        box->setObjectName(name);
        box->setAttribute(Qt::WA_DeleteOnClose);
    }
    box->setText(QStringLiteral("The settings could not be saved to %1: %2.")
                     .arg(QDir::toNativeSeparators(file), reason));
    box->setInformativeText(QStringLiteral("The changes stay in effect until the program ends."));
    box->open();
}

} // namespace

void MainWindow::okFunction()
{
    saveSettings();
    // After a failed save the panel stays, with its message.
    if (settingsKeeper->writeFailure().isEmpty())
        hideToTray();
}

void MainWindow::cancelFunction()
{
    loadSettings(CurrentValues);
    hideToTray();
}

void MainWindow::restoreDefaultsFunction()
{
    loadSettings(DefaultValues);
}

void MainWindow::saveSettings()
{
    // The popup's picture at its current size is exported on every save.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                           + QStringLiteral("/Talvo");
    const QString path = folder + QStringLiteral("/KestrinNotification.png");
    qCDebug(lcPanel).noquote() << "path: " << path;

    // The whole path: on a fresh account the data location itself may not
    // exist yet.
    QDir dir(folder);
    if (!dir.exists())
        dir.mkpath(folder);

    QFile file(path);
    if (file.open(QIODevice::ReadWrite))
        qCDebug(lcPanel) << "image file opened!";
    else
        qCWarning(lcPanel) << "image file open fail";

    if (popup->scaledPixmap.save(path, "PNG", 100))
        qCDebug(lcPanel) << "QPixmap saved";
    else
        qCWarning(lcPanel) << "QPixmap save FAIL";

    SettingsKeeper *s = settingsKeeper;
    for (const SettingsKeeper::Setting &setting : SettingsKeeper::settings)
        setting.takeFrom(*ui, *s);

    if (s->writeValues() != 0) {
        qCWarning(lcPanel) << "Settings save fail";
        showSaveFailure(this, s->fileName(), s->writeFailure());
    }

    userChangeHandler(false);
    file.close();
}

void MainWindow::userChangeHandler(bool changedVal)
{
    ui->ApplyButton->setEnabled(changedVal);
    ui->ApplyButton_2->setEnabled(changedVal);
    if (!changedVal)
        return;
    QPushButton *apply = ui->ControlTabs->currentIndex() == 0 ? ui->ApplyButton : ui->ApplyButton_2;
    apply->setFocus(Qt::OtherFocusReason);
}

void MainWindow::masterSwitchClick()
{
    const bool on = ui->ActiveBox->isChecked();
    QCheckBox *const indicators[] = {ui->PopupBox, ui->SoundBox, ui->WindowSwitchBox};
    for (QCheckBox *box : indicators)
        box->setEnabled(on);
    ui->AlertIndicators->setTitle(on ? QStringLiteral("Alert Indicators")
                                     : QStringLiteral("Alert Indicators OFF"));
    settingsKeeper->alertEnabled = on;
    const QString style = on ? QStringLiteral("text-decoration: none;")
                             : QStringLiteral("text-decoration: line-through;");
    for (QCheckBox *box : indicators)
        box->setStyleSheet(style);
}

void MainWindow::loadSettings(int mode)
{
    // CurrentValues keeps what the keeper holds.
    if (mode == DefaultValues || mode == StoredValues)
        settingsKeeper->readValues(mode);

    // Each widget that really changes runs its slots: the popup follows, and
    // the Apply buttons, which that enables, are disabled again below.
    for (const SettingsKeeper::Setting *setting : SettingsKeeper::panelOrder)
        setting->showOn(*ui, *settingsKeeper);

    userChangeHandler(false);
}
