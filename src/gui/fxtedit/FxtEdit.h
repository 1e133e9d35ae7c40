#pragma once

#include "FixtureAttribute.h"
#include "Types.h"
#include "VexaDlgBase.h"

#include <QByteArray>
#include <QList>
#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QVector>

class QListWidgetItem;
class QTableWidget;
class RepeatingTimer;
class Ui_FxtEdit;

// The custom fixture editor: the operator defines a fixture type of their
// own (make, model, DMX footprint and named channels with fine channels and
// default values) and stores it in the custom library, from where the patch
// page patches it like any other. A library or custom type can be loaded as
// a start, and custom types deleted. Three tabs: Load, Attributes and
// Information; the soft keys are Previous Tab, Next Tab and Save.
//
// While the page is shown the live faders drive consecutive DMX addresses
// from the chosen start (the test frame, handed to the merger every 40 ms in
// place of the merged output), choose the channel of the next attribute and,
// on the Information tab, set the default values. Hidden, the page hands an
// empty frame once and follows nothing. Left for Help, the undo history or a
// message box, it comes back as it was: same tab, fields and Save button;
// opened anew, it starts on the Attributes tab with Save off (its fields
// stay for the next visit).
class FxtEdit : public VexaDlgBase
{
    Q_OBJECT

public:
    explicit FxtEdit(QWidget* parent);
    ~FxtEdit() override;

    enum E_Tab
    {
        eTabLoad = 0,
        eTabAttributes = 1,
        eTabInfo = 2
    };

    // The default a name has without its fader, in percent of full: 100 for
    // "Intensity" and the red, green and blue, 50 for "Pan" and "Tilt", 0 for
    // cyan, magenta and yellow; -1 for every other name (exact text).
    static int GetHomePercent(const QString& name);

    // Rebuilds the whole test frame from the faders and the address field.
    void FillTestFrame();
    // The footprint becomes the highest channel of the attribute list.
    void UpdateFootprint();
    const QByteArray& TestFrame() const { return mTestFrame; }
    // The 40 ms timer that hands the test frame to the merger; a test hands
    // in one it runs by hand.
    void SetTestFrameTimer(RepeatingTimer* timer);

    void OnSoftBtn1() override;
    void OnSoftBtn2() override;
    void OnSoftBtn3() override;

public slots:
    void OnSave();
    void OnDmxInc1();
    void OnDmxDec1();
    void OnDmxInc10();
    void OnDmxDec10();
    void OnChInc();
    void OnChDec();
    void OnFineBtn();
    void OnAddAttrib();
    void OnRemoveAttrib();
    void OnFootprintEdit();
    void OnCommonAttrib(QListWidgetItem* item);
    void OnNameChange(QString name);
    void OnLiveFader(BYTE liveCh, WORD level);
    void OnBtnNext();
    void OnBtnPrev();
    void OnTabChange();
    void UpdateHomeTbl();
    void OnVendors(QStringList vendors);
    void OnModels(QString vendor, QStringList models);
    void OnCustomModels(QString vendor, QStringList models);
    void OnAttribs(int id, QList<T_Attribute> attributes);
    void OnVendorChange(QString vendor);
    void OnModelChange(QString model);
    void OnBtnLoad();
    void OnBtnDelete();
    void OnClearEditor();
    // Hands the test frame to the merger (every 40 ms while shown).
    void OnTestFrameTimer();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The checks of a save: the error list, "" when the definition can be
    // stored.
    QString SaveErrors() const;
    // One record per row of the channel table.
    QList<T_Attribute> ChannelTableRecords() const;
    void AppendAttributeRow(int channel, bool fine, const QString& name);
    int HighestChannel() const;
    void SetTestSlot(int liveCh, WORD level);
    void Connect();
    void Disconnect();
    int CurrentTab() const;
    QString CurrentText(const QWidget* list) const;
    void AddModelItem(const QString& model);

    Ui_FxtEdit* ui;
    QByteArray mTestFrame;
    RepeatingTimer* mTestTimer;
    QString mManufacturer;
    QString mModel;
    QVector<QMetaObject::Connection> mConnections;
};
