#pragma once

#include "FixtureAttribute.h"
#include "VexaDlgBase.h"

#include <QList>
#include <QMetaObject>
#include <QMutex>
#include <QString>
#include <QStringList>

class AttributeTable;
class QListWidgetItem;
class QSpinBox;
class Ui_PatchDlg;

// The patch page: the operator picks a make and a model from the fixture
// libraries (or finds one with the search field), sees its attributes,
// selects channels with the live flash keys, chooses a DMX universe and
// address and patches one fixture of that type per selected channel, in
// consecutive blocks, as one undo step. It also unpatches the selected
// channels and opens the patch view, the fixture editor and the partial
// unpatch page.
//
// The lists come from the library thread as answers to requests; an answer
// for a make, a model or a search the operator has since left is dropped.
// A message box hides the page and shows it again: the page then keeps its
// selection, search and fields as they were.
class PatchDlg : public VexaDlgBase
{
    Q_OBJECT

public:
    explicit PatchDlg(QWidget* parent);
    ~PatchDlg() override;

    // The 0-based DMX address of the universe and address fields, and back:
    // universe address / 512 + 1, address address % 512 + 1, each field
    // wrapping past its ends (so -1 shows U1:512).
    int GetDmxAddress() const;
    void SetDmxAddress(int address);

    bool eventFilter(QObject* watched, QEvent* event) override;
    QMap<QString, QString> NarrowTouchTargets() const override;

    void OnSoftBtn1() override;
    void OnSoftBtn2() override;
    void OnSoftBtn3() override;

signals:
    void ShowUnpatchDlg();

public slots:
    void OnBtnPatch();
    void OnBtnUnpatch();
    void OnVendors(QStringList vendors);
    void OnModels(QString vendor, QStringList models);
    void OnCustomModels(QString vendor, QStringList models);
    void OnAttribs(int id, QList<T_Attribute> attributes);
    void OnVendorChange(QString vendor);
    void OnModelChange(QListWidgetItem* curr, QListWidgetItem* prev);
    void OnDmxInc();
    void OnDmxDec();
    void OnDmxInc10();
    void OnDmxDec10();
    void OnViewPatch();
    void OnBtnEdit();
    void OnUniverseInc();
    void OnUniverseDec();
    void OnShowUnpatch();
    void OnSearchText(QString text);
    void OnSearchResult(QString searchTxt, QStringList results);
    void OnSearchChange(QListWidgetItem* curr, QListWidgetItem* prev);
    void OnSearchEnd();
    void ResetDmxValues();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The text the custom library is asked with for a search text.
    static QString CustomSearchText(const QString& text);

    void EnterSearchMode();
    bool InSearchMode() const;
    // The type the attribute table shows and Patch patches: in search mode
    // the current result's, else the lists' make and model. False in search
    // mode while no result is current (nothing found yet).
    bool ChosenType(QString* make, QString* model) const;
    void UpdateUniverseColour();
    QListWidgetItem* NewItem(const QString& text, const QWidget* list) const;
    // Message boxes; the page keeps its state across them.
    void ShowError(const QString& text);
    int AskQuestion(const QString& title, const QString& text);

    Ui_PatchDlg* ui;
    // The make and model of the lists; a search leaves them as they are.
    QString mManufacturer = QStringLiteral("Generic");
    QString mModel;
    // Held while the page emits a library request.
    QMutex mRequestMutex;
    // What each library was last asked to search for.
    QString mMainSearch;
    QString mCustomSearch;
    QMetaObject::Connection mShowLoaded;
    // A message box of the page is up: its hiding and showing again leave
    // the page as it is.
    bool mInBox = false;
    AttributeTable* mInfo; // owned by its table
};
