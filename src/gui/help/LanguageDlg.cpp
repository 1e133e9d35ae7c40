/*
 * Shows the help languages as flags and keeps the chosen index in the console settings. The
 * constructor reads the stored index and passes it to SetLanguage with saving off, while a tapped
 * flag goes through the same method with saving on. Both paths therefore check the flag and
 * prepare the fonts alike. The hardware keys are followed between showEvent and hideEvent.
 */
#include "LanguageDlg.h"

#include "ConsoleSettingsFile.h"
#include "GuiNavigator.h"
#include "HelpTexts.h"
#include "HwApi.h"
#include "LogMsg.h"
#include "Paths.h"
#include "ui_LanguageDlg.h"

#include <QFontDatabase>

LanguageDlg::LanguageDlg(QWidget* parent)
    : VexaDlgBase(eLanguagePage, parent)
    , ui(new Ui_LanguageDlg)
{
    ui->setupUi(this);
    EnableTouch();
    for (QWidget* onlyFromSettings :
         std::initializer_list<QWidget*>{ui->btnDanish, ui->label_Danish, ui->btnChinese, ui->lblChinese,
                                         ui->btnJapanese, ui->lblJapanese})
        onlyFromSettings->setEnabled(false);
    // The lambda takes its own copy of the index, so each flag keeps its number after the loop has
    // moved on.
    for (int language = 0; language < eNumLanguages; ++language)
        connect(FlagButton(language), &QPushButton::clicked, this, [this, language] { SetLanguage(language); });
    connect(ui->btnOK, SIGNAL(clicked()), this, SLOT(OnOkBtn()));

    ConsoleSettingsFile settings(ConsoleSettingsFile::eRead);
    settings.beginGroup(QLatin1String(HelpTexts::cSettingsGroup));
    // Saving is off: building the page must not write back the value it has just read.
    SetLanguage(settings.value(QLatin1String(HelpTexts::cSettingsKey), int(eEnglish)).toInt(), false);
}

LanguageDlg::~LanguageDlg()
{
    delete ui;
}

int LanguageDlg::CurrentLanguage() const
{
    return mCurrentLanguage;
}

QPushButton* LanguageDlg::FlagButton(int language) const
{
    // The order must follow E_Language, because the stored index picks the button directly.
    QPushButton* const buttons[eNumLanguages] = {ui->btnEnglish, ui->btnFrench,  ui->btnGerman, ui->btnItalian,
                                                 ui->btnDanish,  ui->btnChinese, ui->btnDutch,  ui->btnJapanese};
    return language >= 0 && language < eNumLanguages ? buttons[language] : nullptr;
}

void LanguageDlg::OnHwBtn(int btnId)
{
    if (btnId == HwApi::eKeySoftLast)
        emit gGuiNavigator.GoBack();
}

void LanguageDlg::SetLanguage(int newLanguage, bool save)
{
    // All flags are cleared first, so an index such as 9 leaves none checked.
    for (int language = 0; language < eNumLanguages; ++language)
        FlagButton(language)->setChecked(false);
    if (QPushButton* button = FlagButton(newLanguage))
        button->setChecked(true);
    if (newLanguage == eChinese)
        RegisterChineseFonts();
    // Kept even outside 0..7: the help then has no folder and stays empty
    // until a language is chosen.
    mCurrentLanguage = newLanguage;
    if (!save)
        return;
    ConsoleSettingsFile settings(ConsoleSettingsFile::eWrite);
    settings.beginGroup(QLatin1String(HelpTexts::cSettingsGroup));
    settings.setValue(QLatin1String(HelpTexts::cSettingsKey), mCurrentLanguage);
    settings.endGroup();
    // The write is forced out now, so that the status tested next tells whether it succeeded.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        LogMsg(QStringLiteral("[Language] Cannot store the help language in %1").arg(IniFilePath()));
}

void LanguageDlg::SetLanguage(int newLanguage)
{
    SetLanguage(newLanguage, true);
}

void LanguageDlg::OnOkBtn()
{
    emit gGuiNavigator.GoBack();
}

void LanguageDlg::RegisterChineseFonts()
{
    // Once is enough for the page's life; a font that cannot be loaded (the
    // second is not shipped) leaves the help to the other.
    if (mFontsRegistered)
        return;
    mFontsRegistered = true;
    for (const char* font : {":/help/Chinese/wt011", ":/help/Chinese/simsun"})
        QFontDatabase::addApplicationFont(QLatin1String(font));
}

void LanguageDlg::showEvent(QShowEvent* event)
{
    VexaDlgBase::showEvent(event);
    // The unique connection keeps a repeated show event from making one key press go back twice.
    connect(&gHwApi, SIGNAL(BtnDown(int)), this, SLOT(OnHwBtn(int)), Qt::UniqueConnection);
}

void LanguageDlg::hideEvent(QHideEvent* event)
{
    disconnect(&gHwApi, SIGNAL(BtnDown(int)), this, SLOT(OnHwBtn(int)));
    VexaDlgBase::hideEvent(event);
}
