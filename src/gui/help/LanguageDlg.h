#pragma once

#include "VexaDlgBase.h"

class QPushButton;
class Ui_LanguageDlg;

// The choice of the help language from eight flags. The choice is written
// to the console settings the moment a flag is touched and read back when
// the page is built; the help page reads it from there at its next showing.
// Only the help follows the language: the screens stay as they are. Danish,
// Chinese and Japanese are shown but cannot be chosen here; they can only
// come from the settings file.
class LanguageDlg : public VexaDlgBase
{
    Q_OBJECT

public:
    enum E_Language
    {
        eEnglish = 0,
        eFrench = 1,
        eGerman = 2,
        eItalian = 3,
        eDanish = 4,
        eChinese = 5,
        eDutch = 6,
        eJapanese = 7,
        eNumLanguages = 8
    };

    explicit LanguageDlg(QWidget* parent);
    ~LanguageDlg() override;

    // The language index, even one outside 0..7 read from the settings.
    int CurrentLanguage() const;

public slots:
    void OnHwBtn(int btnId);
    // Checks the language's flag (none for an index outside 0..7), makes it
    // current and, when save is set, writes it to the settings at once.
    void SetLanguage(int newLanguage, bool save);
    void SetLanguage(int newLanguage);
    void OnOkBtn();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPushButton* FlagButton(int language) const;
    void RegisterChineseFonts();

    Ui_LanguageDlg* ui;
    int mCurrentLanguage = eEnglish;
    bool mFontsRegistered = false;
};
