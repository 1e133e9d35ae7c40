#pragma once

#include "Types.h"
#include "VexaDlgBase.h"

#include <QMetaObject>
#include <QVector>

class QLabel;
class QLineEdit;
class QPushButton;
class Streaming;
class Ui_StreamingDlg;

// Maps the console's three DMX universes to Art-Net and sACN universes, in
// and out, and starts and stops the four streams. The page keeps nothing of
// its own: it shows what Streaming holds and hands every change to it, which
// records the undo step. Universe 2 is offered while a wing is connected and
// universe 3 while wing 2 is.
class StreamingDlg : public VexaDlgBase
{
    Q_OBJECT

public:
    explicit StreamingDlg(QWidget* parent = nullptr);
    ~StreamingDlg() override;

    // The streaming object the page works on; Streaming::GetInstance() unless
    // a test hands in its own.
    void SetStreaming(Streaming* streaming);

    void OnSoftBtn1() override;
    void OnSoftBtn2() override;
    void OnSoftBtn3() override;

    // Art-Net Port-Address of net, subnet and universe, and back.
    static WORD ArtNetWord(uint net, uint subnet, uint universe);
    // The sACN universe that follows x in a linked row: 65535 is followed by
    // 1, never by 0.
    static uint NextSacnUniverse(uint x);

public slots:
    void Populate();
    void OnBtnViewIO();
    void OnBtnLinkArtNetOut();
    void OnBtnLinkArtNetIn();
    void OnArtOutUni1Change(QString universe);
    void OnArtInUni1Change(QString universe);
    void OnBtnArtOutApply();
    void OnBtnArtInApply();
    void OnStartArtNetOut();
    void OnStartArtNetIn();
    void OnBtnLinkSacnOut();
    void OnBtnLinkSacnIn();
    void OnSacnOutUni1Change(QString universe);
    void OnSacnInUni1Change(QString universe);
    void OnBtnSacnOutApply();
    void OnBtnSacnInApply();
    void OnStartSacnOut();
    void OnStartSacnIn();
    void OnDmxOverride();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // One Art-Net or sACN row: its three universe fields and link button.
    struct T_Row
    {
        QLineEdit* uni1;
        QLineEdit* uni2;
        QLineEdit* uni3;
        QPushButton* link;
    };

    enum E_Direction
    {
        eArtNetOut,
        eArtNetIn,
        eSacnOut,
        eSacnIn
    };

    Streaming* Stream() const;
    void Connect();
    void Disconnect();
    void ShowWingColumns();
    void ShowStatus(E_Direction direction, QPushButton* start, bool enabled, bool failed);
    // Whether the direction runs as its button shows it and a press takes
    // it: the test its toggle makes, so the press does what the button says.
    bool Running(E_Direction direction) const;
    static void LinkRow(const T_Row& row, bool artNet);
    static void FollowRow(const T_Row& row, bool artNet);
    static void SetLinked(const T_Row& row, bool linked);
    // Start/Stop of one direction: running is whether the press stops it.
    void StartStop(E_Direction direction, bool running);
    void ApplyArtNet(const T_Row& row, const QLineEdit* netField, const QLineEdit* subnetField, bool output);
    void Refuse(const QString& title, const QString& text);
    // A protocol's note under its rows, with the reason in its first line
    // when an input the show or the operator switched on stays off.
    static void ShowRefusal(QLabel* note, const QString& description, const QString& input);

    Ui_StreamingDlg* ui;
    Streaming* mStreaming = nullptr;
    // Set when an error box refused the operator's entries, so that the show
    // which follows the box keeps them for correction.
    bool mKeepEntries = false;
    // The two notes as the form gives them.
    QString mArtNetNote;
    QString mSacnNote;
    QVector<QMetaObject::Connection> mConnections;
};
