/*
 * Edits the universes of four streams, Art-Net and sACN, each out and in, and starts and stops
 * them through Streaming. Populate unpacks Streaming's stored words into the fields; the Apply
 * slots pack the fields again, let Streaming check the three universes together, and store them
 * only if they pass. The start buttons work on the stored universes, not on numbers typed and not
 * applied. Changes come back through the queued ConfigChanged signal, which runs Populate while
 * the page is shown. A refusal sets mKeepEntries, so that the next showEvent leaves the entries as
 * they were typed.
 */
#include "StreamingDlg.h"

#include "GuiNavigator.h"
#include "Streaming.h"
#include "Validators.h"
#include "VirtKbd.h"
#include "VirtKbdField.h"
#include "WingCtrl.h"
#include "ui_StreamingDlg.h"

#include <QHash>
#include <QLineEdit>
#include <QRegExpValidator>
#include <QSignalBlocker>

#include <algorithm>

namespace
{
// A higher priority entered for the sACN output is lowered to this on Apply.
constexpr uint cMaxSacnPriority = 200;
constexpr uint cMaxSacnUniverse = 65535;
constexpr int cDmxTab = 2;

// A field as the page reads it back: empty or unparsable text is 0.
uint Number(const QLineEdit* field)
{
    return field->text().toUInt();
}

void SetNumber(QLineEdit* field, uint value)
{
    field->setText(QString::number(value));
}

// Check mark and caption are set together from the state passed in, because a click has already
// flipped the mark of a checkable button, whatever became of the stream.
void SetStartButton(QPushButton* button, bool enabled)
{
    button->setChecked(enabled);
    button->setText(enabled ? StreamingDlg::tr("Deactivate") : StreamingDlg::tr("Activate"));
}

// Universe 2 of a row follows universe 1, and universe 3 universe 2, while
// the wing that outputs it is there; an absent wing's universe never breaks
// the link. Plain arithmetic: a row that wraps counts as unlinked.
bool Linked(qint64 u1, qint64 u2, qint64 u3, bool anyWing, bool wing2)
{
    // With both wings 1, 2, 3 is linked; with only the first wing 1, 2, 9 is linked too, and with
    // none any row is. The wrapped Art-Net row 14, 15, 0 is not, since 0 is not 16.
    return (!anyWing || u2 == u1 + 1) && (!wing2 || u3 == u2 + 1);
}
} // namespace

StreamingDlg::StreamingDlg(QWidget* parent)
    : VexaDlgBase(eStreamingPage, parent)
    , ui(new Ui_StreamingDlg)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("StreamingDlg"));
    // The DMX override has no place on the console's screen; its button
    // stays in step with Streaming all the same.
    ui->tabWidget->setCurrentIndex(0);
    // removeTab takes the tab away but does not delete its page, so the override button on it can
    // still be connected below and set by Populate.
    ui->tabWidget->removeTab(cDmxTab);
    ui->tabWidgetPage3->hide();
    ui->btnSpare1->setEnabled(false);
    ui->btnSpare2->setEnabled(false);
    // Their first line is left free; a reason for a stream that stays off
    // takes it.
    mArtNetNote = ui->label_4->text().trimmed();
    // Trimming removes the free first line; ShowRefusal puts either an empty line or the reason
    // back in front of the description.
    mSacnNote = ui->label_8->text().trimmed();

    // These slots hang on clicked, which setChecked does not emit. Populate can therefore set the
    // start and link buttons without toggling a stream or renumbering a row.
    connect(ui->btnViewIO, SIGNAL(clicked()), this, SLOT(OnBtnViewIO()));
    connect(ui->btnArtOutLink, SIGNAL(clicked()), this, SLOT(OnBtnLinkArtNetOut()));
    connect(ui->btnArtInLink, SIGNAL(clicked()), this, SLOT(OnBtnLinkArtNetIn()));
    connect(ui->btnSacnOutLink, SIGNAL(clicked()), this, SLOT(OnBtnLinkSacnOut()));
    connect(ui->btnSacnInLink, SIGNAL(clicked()), this, SLOT(OnBtnLinkSacnIn()));
    connect(ui->btnArtOutApply, SIGNAL(clicked()), this, SLOT(OnBtnArtOutApply()));
    connect(ui->btnArtInApply, SIGNAL(clicked()), this, SLOT(OnBtnArtInApply()));
    connect(ui->btnSacnOutApply, SIGNAL(clicked()), this, SLOT(OnBtnSacnOutApply()));
    connect(ui->btnSacnInApply, SIGNAL(clicked()), this, SLOT(OnBtnSacnInApply()));
    connect(ui->btnArtOutStart, SIGNAL(clicked()), this, SLOT(OnStartArtNetOut()));
    connect(ui->btnArtInStart, SIGNAL(clicked()), this, SLOT(OnStartArtNetIn()));
    connect(ui->btnSacnOutStart, SIGNAL(clicked()), this, SLOT(OnStartSacnOut()));
    connect(ui->btnSacnInStart, SIGNAL(clicked()), this, SLOT(OnStartSacnIn()));
    connect(ui->chkDmxOverride, SIGNAL(clicked()), this, SLOT(OnDmxOverride()));

    // A QLineEdit does not own its validator, so these shared ones must outlive the page's fields.
    for (QLineEdit* field : {ui->edtArtOutNet, ui->edtArtInNet})
        field->setValidator(gRange127Validator);
    for (QLineEdit* field : {ui->edtArtOutSubnet, ui->edtArtInSubnet, ui->edtArtOutUni1, ui->edtArtOutUni2,
                             ui->edtArtOutUni3, ui->edtArtInUni1, ui->edtArtInUni2, ui->edtArtInUni3})
        field->setValidator(gRange15Validator);
    ui->edtSacnPriority->setValidator(gRange200Validator);
    for (QLineEdit* field : {ui->edtSacnOutUni1, ui->edtSacnOutUni2, ui->edtSacnOutUni3, ui->edtSacnInUni1,
                             ui->edtSacnInUni2, ui->edtSacnInUni3})
        field->setValidator(gUniverseValidator);
    for (QLineEdit* field : findChildren<QLineEdit*>())
        VirtKbdField::Attach(field);
    EnableTouch();
}

StreamingDlg::~StreamingDlg()
{
    // The connections go first, since the slots behind them use ui.
    Disconnect();
    delete ui;
}

// Puts another Streaming object behind the page, or the global instance again when null; the page
// does not delete it. A page that is listening is connected anew, because ConfigChanged has to
// come from the object now in use. The fields keep their contents until the next Populate.
void StreamingDlg::SetStreaming(Streaming* streaming)
{
    const bool connected = !mConnections.isEmpty();
    Disconnect();
    mStreaming = streaming;
    if (connected)
        Connect();
}

Streaming* StreamingDlg::Stream() const
{
    return mStreaming ? mStreaming : Streaming::GetInstance();
}

// Packs net into bits 8 to 14, subnet into bits 4 to 7 and universe into bits 0 to 3: net 1,
// subnet 2, universe 3 give 0x0123. The masks drop higher bits, so a number too large for its part
// cannot spill into the next one.
WORD StreamingDlg::ArtNetWord(uint net, uint subnet, uint universe)
{
    return WORD((net & 0x7F) << 8 | (subnet & 0x0F) << 4 | (universe & 0x0F));
}

// Steps over universe 0 at the wrap: 65535 is followed by 1.
uint StreamingDlg::NextSacnUniverse(uint x)
{
    const uint next = x + 1;
    return next > cMaxSacnUniverse ? next - cMaxSacnUniverse : next;
}

void StreamingDlg::OnSoftBtn1() {}

void StreamingDlg::OnSoftBtn2() {}

void StreamingDlg::OnSoftBtn3()
{
    OnBtnViewIO();
}

void StreamingDlg::showEvent(QShowEvent* event)
{
    VexaDlgBase::showEvent(event);
    // After a refusal nothing is read from Streaming, so the rejected numbers and the link buttons
    // stay for the operator to correct.
    if (!mKeepEntries) {
        // Back from Help, the undo history or the input and output view:
        // the streams' state anew, the numbers typed and not applied kept.
        QHash<QLineEdit*, QString> typed;
        if (IsComingBack()) {
            for (QLineEdit* field : findChildren<QLineEdit*>())
                typed.insert(field, field->text());
        }
        // Populate overwrites the fields, which is why the typed texts were collected before it
        // and are put back after it.
        Populate();
        for (auto it = typed.constBegin(); it != typed.constEnd(); ++it) {
            // Blocked so that restoring universe 1 of a linked row cannot make FollowRow overwrite
            // universes 2 and 3.
            const QSignalBlocker blocker(it.key());
            it.key()->setText(it.value());
        }
    }
    // The flag holds for one showing only; the next one reads Streaming again.
    mKeepEntries = false;
    Connect();
    ShowWingColumns();
    // A failure is reported only once the streams have answered while the
    // operator looks at the page.
    for (QLabel* status : {ui->lblArtNetOutStatus, ui->lblArtNetInStatus, ui->lblSacnOutStatus, ui->lblSacnInStatus})
        status->clear();
}

void StreamingDlg::hideEvent(QHideEvent* event)
{
    Disconnect();
    VexaDlgBase::hideEvent(event);
}

void StreamingDlg::Connect()
{
    // Makes a repeated call harmless: without it each signal would run its slot once for every
    // Connect.
    Disconnect();
    mConnections << connect(&gGuiNavigator, &GuiNavigator::UndoDblClick, this, &StreamingDlg::Populate)
                 << connect(ui->edtArtOutUni1, &QLineEdit::textChanged, this, &StreamingDlg::OnArtOutUni1Change)
                 << connect(ui->edtArtInUni1, &QLineEdit::textChanged, this, &StreamingDlg::OnArtInUni1Change)
                 << connect(ui->edtSacnOutUni1, &QLineEdit::textChanged, this, &StreamingDlg::OnSacnOutUni1Change)
                 << connect(ui->edtSacnInUni1, &QLineEdit::textChanged, this, &StreamingDlg::OnSacnInUni1Change)
                 // Streaming answers from the engine thread; the refresh
                 // always comes after the press that caused it.
                 << connect(Stream(), &Streaming::ConfigChanged, this, &StreamingDlg::Populate, Qt::QueuedConnection);
}

void StreamingDlg::Disconnect()
{
    for (const auto& connection : mConnections)
        disconnect(connection);
    // An empty list is also how SetStreaming tells that the page is not listening.
    mConnections.clear();
}

// Universe 2 is shown with a wing in either slot, universe 3 only with one in slot 2. Hiding a
// field does not empty it: Apply still reads and sends all three universes.
void StreamingDlg::ShowWingColumns()
{
    WingCtrl* wings = WingCtrl::GetInstance();
    const bool wing2 = wings->IsConnected(WingCtrl::eWingSlot2);
    const bool anyWing = wings->IsConnected(WingCtrl::eWingSlot1) || wing2;
    for (QWidget* widget : std::initializer_list<QWidget*>{
             ui->lblArtOutUni2, ui->edtArtOutUni2, ui->edtArtInUni2, ui->btnArtOutLink, ui->btnArtInLink,
             ui->lblSacnOutUni2, ui->edtSacnOutUni2, ui->edtSacnInUni2, ui->btnSacnOutLink, ui->btnSacnInLink})
        widget->setVisible(anyWing);
    for (QWidget* widget : std::initializer_list<QWidget*>{ui->lblArtOutUni3, ui->edtArtOutUni3, ui->edtArtInUni3,
                                                           ui->lblSacnOutUni3, ui->edtSacnOutUni3, ui->edtSacnInUni3})
        widget->setVisible(wing2);
}

void StreamingDlg::ShowStatus(E_Direction direction, QPushButton* start, bool enabled, bool failed)
{
    // The button follows Running on every call, but the label changes only for an enabled stream;
    // otherwise it keeps its last text.
    SetStartButton(start, Running(direction));
    if (!enabled)
        return;
    // Indexed by direction, so the order here must match the values of E_Direction.
    QLabel* const labels[] = {ui->lblArtNetOutStatus, ui->lblArtNetInStatus, ui->lblSacnOutStatus,
                              ui->lblSacnInStatus};
    labels[direction]->setText(failed ? tr("Failed") : QString());
}

// Replaces whatever is in the fields, typed numbers included, with what Streaming holds. It also
// runs while the page is connected, after an undo or ConfigChanged, so the order of the writes
// below matters.
void StreamingDlg::Populate()
{
    Streaming* s = Stream();
    // Each protocol reports its own failure: an sACN stream is not failed
    // because Art-Net could not open, nor the other way round.
    const bool artNetFailed = s->ArtNetFailed();
    const bool sacnFailed = s->SacnFailed();
    ShowStatus(eArtNetOut, ui->btnArtOutStart, s->ArtNetOutEnabled(), artNetFailed);
    ShowStatus(eArtNetIn, ui->btnArtInStart, s->ArtNetInEnabled(), artNetFailed);
    ShowStatus(eSacnOut, ui->btnSacnOutStart, s->SacnOutEnabled(), sacnFailed);
    ShowStatus(eSacnIn, ui->btnSacnInStart, s->SacnInEnabled(), sacnFailed);
    SetStartButton(ui->chkDmxOverride, s->DmxOverride());
    ShowRefusal(ui->label_4, mArtNetNote, s->ArtNetInRefusal());
    ShowRefusal(ui->label_8, mSacnNote, s->SacnInRefusal());

    const WORD artOut[3] = {s->GetArtNetOutUni(0), s->GetArtNetOutUni(1), s->GetArtNetOutUni(2)};
    // Net and subnet are shown from the first universe's word; ApplyArtNet gives all three words
    // the same ones. The word 0x0123 shows as net 1, subnet 2, universe 3.
    SetNumber(ui->edtArtOutNet, (artOut[0] & 0x7FFF) >> 8);
    SetNumber(ui->edtArtOutSubnet, (artOut[0] >> 4) & 0x0F);
    // On a connected page with the link on, this write makes FollowRow renumber universes 2 and 3,
    // so their stored values have to be written after it.
    SetNumber(ui->edtArtOutUni1, artOut[0] & 0x0F);
    SetNumber(ui->edtArtOutUni2, artOut[1] & 0x0F);
    SetNumber(ui->edtArtOutUni3, artOut[2] & 0x0F);
    const WORD artIn[3] = {s->GetArtNetInUni(0), s->GetArtNetInUni(1), s->GetArtNetInUni(2)};
    SetNumber(ui->edtArtInNet, (artIn[0] & 0x7FFF) >> 8);
    SetNumber(ui->edtArtInSubnet, (artIn[0] >> 4) & 0x0F);
    SetNumber(ui->edtArtInUni1, artIn[0] & 0x0F);
    SetNumber(ui->edtArtInUni2, artIn[1] & 0x0F);
    SetNumber(ui->edtArtInUni3, artIn[2] & 0x0F);

    const DWORD d[3] = {s->GetSacnOutUni(0), s->GetSacnOutUni(1), s->GetSacnOutUni(2)};
    // The top byte of an sACN output word is the priority and the low 16 bits are the universe:
    // 0x64000005 shows as priority 100, universe 5.
    SetNumber(ui->edtSacnPriority, d[0] >> 24);
    SetNumber(ui->edtSacnOutUni1, d[0] & 0xFFFF);
    SetNumber(ui->edtSacnOutUni2, d[1] & 0xFFFF);
    SetNumber(ui->edtSacnOutUni3, d[2] & 0xFFFF);
    DWORD e[3] = {s->GetSacnInUni(0), s->GetSacnInUni(1), s->GetSacnInUni(2)};
    // Universe 0 is no sACN universe; the first one a stored 0 can mean is 1.
    if ((e[0] & 0xFFFF) == 0)
        e[0] += 1;
    // A stored 0 was changed to 1 in the local copy only. Streaming keeps its 0 until the operator
    // applies the row.
    SetNumber(ui->edtSacnInUni1, e[0] & 0xFFFF);
    SetNumber(ui->edtSacnInUni2, e[1] & 0xFFFF);
    SetNumber(ui->edtSacnInUni3, e[2] & 0xFFFF);

    WingCtrl* wings = WingCtrl::GetInstance();
    const bool wing2 = wings->IsConnected(WingCtrl::eWingSlot2);
    const bool anyWing = wings->IsConnected(WingCtrl::eWingSlot1) || wing2;
    SetLinked({ui->edtArtOutUni1, ui->edtArtOutUni2, ui->edtArtOutUni3, ui->btnArtOutLink},
              Linked(artOut[0] & 0x0F, artOut[1] & 0x0F, artOut[2] & 0x0F, anyWing, wing2));
    SetLinked({ui->edtArtInUni1, ui->edtArtInUni2, ui->edtArtInUni3, ui->btnArtInLink},
              Linked(artIn[0] & 0x0F, artIn[1] & 0x0F, artIn[2] & 0x0F, true, true));
    // The whole words are compared, priority included. Apply gives all three the same priority, so
    // it cancels out: 0x64000001 is followed by 0x64000002.
    SetLinked({ui->edtSacnOutUni1, ui->edtSacnOutUni2, ui->edtSacnOutUni3, ui->btnSacnOutLink},
              Linked(d[0], d[1], d[2], anyWing, wing2));
    // The link is judged with the corrected first universe, so a stored 0, 2, 3 shows as 1, 2, 3
    // and linked.
    SetLinked({ui->edtSacnInUni1, ui->edtSacnInUni2, ui->edtSacnInUni3, ui->btnSacnInLink},
              Linked(e[0], e[1], e[2], anyWing, wing2));
}

void StreamingDlg::ShowRefusal(QLabel* note, const QString& description, const QString& input)
{
    // With no reason to show, an empty first line takes its place, so the description starts on
    // the second line in both cases.
    if (input.isEmpty()) {
        note->setTextFormat(Qt::PlainText);
        note->setText(QLatin1Char('\n') + description);
        return;
    }
    note->setTextFormat(Qt::RichText);
    // The label reads this as rich text, so both texts are escaped to show characters such as < as
    // they are. One arg call fills both places, so a "%2" inside the reason is not taken for a
    // placeholder.
    note->setText(QStringLiteral("<span style=\"color:#ff6060;\">%1</span><br>%2")
                      .arg(tr("Input off: %1.").arg(input).toHtmlEscaped(), description.toHtmlEscaped()));
}

// Sets the link's state without touching the numbers. Universes 2 and 3 of a linked row are locked
// because they follow universe 1.
void StreamingDlg::SetLinked(const T_Row& row, bool linked)
{
    row.link->setChecked(linked);
    row.uni2->setEnabled(!linked);
    row.uni3->setEnabled(!linked);
}

void StreamingDlg::LinkRow(const T_Row& row, bool artNet)
{
    // When clicked arrives the button has already changed, so this is the new state. Linking
    // renumbers the row at once; unlinking keeps the numbers and opens the two fields for typing.
    const bool linked = row.link->isChecked();
    row.uni2->setEnabled(!linked);
    row.uni3->setEnabled(!linked);
    if (linked)
        FollowRow(row, artNet);
}

void StreamingDlg::FollowRow(const T_Row& row, bool artNet)
{
    // An empty universe 1 counts as 0, so the others become 1 and 2.
    const uint u1 = Number(row.uni1);
    if (artNet) {
        // Art-Net universes wrap within the subnet, which is not changed: 15 is followed by 0 and
        // 1.
        SetNumber(row.uni2, (u1 + 1) % 16);
        SetNumber(row.uni3, (u1 + 2) % 16);
    } else {
        // Stepping twice from the universe before keeps 0 out at each step: 65534 is followed by
        // 65535 and 1.
        const uint u2 = NextSacnUniverse(u1);
        SetNumber(row.uni2, u2);
        SetNumber(row.uni3, NextSacnUniverse(u2));
    }
}

void StreamingDlg::OnBtnViewIO()
{
    gGuiNavigator.GotoPage(eViewIOPage);
}

void StreamingDlg::OnBtnLinkArtNetOut()
{
    LinkRow({ui->edtArtOutUni1, ui->edtArtOutUni2, ui->edtArtOutUni3, ui->btnArtOutLink}, true);
}

void StreamingDlg::OnBtnLinkArtNetIn()
{
    LinkRow({ui->edtArtInUni1, ui->edtArtInUni2, ui->edtArtInUni3, ui->btnArtInLink}, true);
}

void StreamingDlg::OnBtnLinkSacnOut()
{
    LinkRow({ui->edtSacnOutUni1, ui->edtSacnOutUni2, ui->edtSacnOutUni3, ui->btnSacnOutLink}, false);
}

void StreamingDlg::OnBtnLinkSacnIn()
{
    LinkRow({ui->edtSacnInUni1, ui->edtSacnInUni2, ui->edtSacnInUni3, ui->btnSacnInLink}, false);
}

// Runs on each change of the text, so the others follow while typing: entering 12 gives 2 and 3
// after the first digit, then 13 and 14.
void StreamingDlg::OnArtOutUni1Change(QString)
{
    if (ui->btnArtOutLink->isChecked())
        FollowRow({ui->edtArtOutUni1, ui->edtArtOutUni2, ui->edtArtOutUni3, ui->btnArtOutLink}, true);
}

void StreamingDlg::OnArtInUni1Change(QString)
{
    if (ui->btnArtInLink->isChecked())
        FollowRow({ui->edtArtInUni1, ui->edtArtInUni2, ui->edtArtInUni3, ui->btnArtInLink}, true);
}

void StreamingDlg::OnSacnOutUni1Change(QString)
{
    if (ui->btnSacnOutLink->isChecked())
        FollowRow({ui->edtSacnOutUni1, ui->edtSacnOutUni2, ui->edtSacnOutUni3, ui->btnSacnOutLink}, false);
}

void StreamingDlg::OnSacnInUni1Change(QString)
{
    if (ui->btnSacnInLink->isChecked())
        FollowRow({ui->edtSacnInUni1, ui->edtSacnInUni2, ui->edtSacnInUni3, ui->btnSacnInLink}, false);
}

void StreamingDlg::Refuse(const QString& title, const QString& text)
{
    // Set before the message goes up, so that a showEvent coming after it already finds the flag.
    mKeepEntries = true;
    gGuiNavigator.Error(title, text);
}

void StreamingDlg::OnBtnArtOutApply()
{
    ApplyArtNet({ui->edtArtOutUni1, ui->edtArtOutUni2, ui->edtArtOutUni3, ui->btnArtOutLink}, ui->edtArtOutNet,
                ui->edtArtOutSubnet, true);
}

void StreamingDlg::OnBtnArtInApply()
{
    ApplyArtNet({ui->edtArtInUni1, ui->edtArtInUni2, ui->edtArtInUni3, ui->btnArtInLink}, ui->edtArtInNet,
                ui->edtArtInSubnet, false);
}

// The three universes of a row share its net and subnet.
void StreamingDlg::ApplyArtNet(const T_Row& row, const QLineEdit* netField, const QLineEdit* subnetField, bool output)
{
    VirtKbd::Hide();
    const uint net = Number(netField);
    const uint subnet = Number(subnetField);
    const WORD u1 = ArtNetWord(net, subnet, Number(row.uni1));
    const WORD u2 = ArtNetWord(net, subnet, Number(row.uni2));
    const WORD u3 = ArtNetWord(net, subnet, Number(row.uni3));
    Streaming* s = Stream();
    // Clears what an earlier refusal may have left; otherwise the next showing after an accepted
    // Apply would skip Populate.
    mKeepEntries = false;
    // Streaming judges the three words together before anything is stored, so a refused row leaves
    // the stored universes as they were.
    if (output && !s->ArtNetOutUniValid(u1, u2, u3)) {
        Refuse(tr("ArtNet Output universes"), tr("All ArtNet output Universes <br>and all active ArtNet input "
                                                 "universes <br>must be different from each other."));
    } else if (!output && !s->ArtNetInUniValid(u1, u2, u3)) {
        Refuse(tr("ArtNet Input universes"), tr("All ArtNet input Universes <br>and all ArtNet output universes "
                                                "<br>must be different from each other."));
    } else if (output) {
        s->SetArtNetOutUni(u1, u2, u3);
    } else {
        s->SetArtNetInUni(u1, u2, u3);
    }
}

void StreamingDlg::OnBtnSacnOutApply()
{
    VirtKbd::Hide();
    const DWORD priority = std::min(Number(ui->edtSacnPriority), cMaxSacnPriority);
    // The universe is cut to 16 bits so that it cannot run into the priority above it: priority
    // 100 and universe 7 give 0x64000007. The single priority field goes into all three words.
    const DWORD u1 = (priority << 24) + (Number(ui->edtSacnOutUni1) & 0xFFFF);
    const DWORD u2 = (priority << 24) + (Number(ui->edtSacnOutUni2) & 0xFFFF);
    const DWORD u3 = (priority << 24) + (Number(ui->edtSacnOutUni3) & 0xFFFF);
    mKeepEntries = false;
    if (!Stream()->SacnOutUniValid(u1, u2, u3)) {
        Refuse(tr("sACN Output universes"), tr("All sACN output Universes <br>and active sACN input universes "
                                               "<br>must be different from each other."));
        return;
    }
    Stream()->SetSacnOutUni(u1, u2, u3);
}

void StreamingDlg::OnBtnSacnInApply()
{
    VirtKbd::Hide();
    // Input words carry no priority, so their upper 16 bits stay 0, unlike those of the output.
    const DWORD u1 = Number(ui->edtSacnInUni1) & 0xFFFF;
    const DWORD u2 = Number(ui->edtSacnInUni2) & 0xFFFF;
    const DWORD u3 = Number(ui->edtSacnInUni3) & 0xFFFF;
    mKeepEntries = false;
    if (!Stream()->SacnInUniValid(u1, u2, u3)) {
        Refuse(tr("sACN Input universes"), tr("All sACN input Universes <br>and all sACN output universes <br>must "
                                              "be different from each other."));
        return;
    }
    Stream()->SetSacnInUni(u1, u2, u3);
}

// running is the state before the press: true asks for a stop, false for a start. Only a start has
// its stored universes checked, and a refused start returns before any toggle.
void StreamingDlg::StartStop(E_Direction direction, bool running)
{
    Streaming* s = Stream();
    mKeepEntries = false;
    // Stopping never waits on the universes: a stream whose universes went
    // wrong meanwhile (a wing came) must still be stoppable.
    if (!running) {
        bool valid = true;
        switch (direction) {
        case eArtNetOut:
            valid = s->ArtNetOutUniValid(s->GetArtNetOutUni(0), s->GetArtNetOutUni(1), s->GetArtNetOutUni(2));
            break;
        case eArtNetIn:
            valid = s->ArtNetInUniValid(s->GetArtNetInUni(0), s->GetArtNetInUni(1), s->GetArtNetInUni(2));
            break;
        case eSacnOut:
            valid = s->SacnOutUniValid(s->GetSacnOutUni(0), s->GetSacnOutUni(1), s->GetSacnOutUni(2));
            break;
        case eSacnIn:
            valid = s->SacnInUniValid(s->GetSacnInUni(0), s->GetSacnInUni(1), s->GetSacnInUni(2));
            break;
        }
        if (!valid) {
            // In the order of E_Direction, like the labels in ShowStatus.
            QPushButton* const buttons[] = {ui->btnArtOutStart, ui->btnArtInStart, ui->btnSacnOutStart,
                                            ui->btnSacnInStart};
            // The click has already checked the button, and no toggle follows that would bring a
            // refresh, so it is set back here.
            buttons[direction]->setChecked(false);
            const QString outText = tr("output Universe configuration is incorrect.<br><br> All output universes "
                                       "must be different from other input <br>and output Universes");
            const QString inText = tr("input Universe configuration is incorrect.<br><br> All input universes "
                                      "must be different from all output <br>Universes");
            switch (direction) {
            case eArtNetOut:
                Refuse(tr("ArtNet Output universes"), QStringLiteral("ArtNet ") + outText);
                break;
            case eArtNetIn:
                Refuse(tr("ArtNet Input universes"), QStringLiteral("ArtNet ") + inText);
                break;
            case eSacnOut:
                Refuse(tr("sACN Output universes"), QStringLiteral("sACN ") + outText);
                break;
            case eSacnIn:
                Refuse(tr("sACN Input universes"), QStringLiteral("sACN ") + inText);
                break;
            }
            return;
        }
    }
    // Streaming flips its own state, so each press must get here at most once. The caption is left
    // to Populate, which sets it from Running.
    switch (direction) {
    case eArtNetOut:
        s->ToggleArtNetOut();
        break;
    case eArtNetIn:
        s->ToggleArtNetIn();
        break;
    case eSacnOut:
        s->ToggleSacnOut();
        break;
    case eSacnIn:
        s->ToggleSacnIn();
        break;
    }
}

// The button's caption in ShowStatus and the choice between start and stop in StartStop both rest
// on this answer, so a press does what the caption says.
bool StreamingDlg::Running(E_Direction direction) const
{
    // A failed Art-Net output offers its stop; the other failed directions
    // offer a start again.
    const Streaming* s = Stream();
    switch (direction) {
    case eArtNetOut:
        return s->ArtNetOutEnabled();
    case eArtNetIn:
        return s->IsArtNetInActive();
    case eSacnOut:
        return s->IsSacnOutActive();
    case eSacnIn:
        return s->IsSacnInActive();
    }
    // Reached only with a value outside the four directions, which counts as stopped.
    return false;
}

void StreamingDlg::OnStartArtNetOut()
{
    // The state is asked of the stream and not of the button, whose check mark the click has just
    // flipped.
    StartStop(eArtNetOut, Running(eArtNetOut));
}

void StreamingDlg::OnStartArtNetIn()
{
    StartStop(eArtNetIn, Running(eArtNetIn));
}

void StreamingDlg::OnStartSacnOut()
{
    StartStop(eSacnOut, Running(eSacnOut));
}

void StreamingDlg::OnStartSacnIn()
{
    StartStop(eSacnIn, Running(eSacnIn));
}

void StreamingDlg::OnDmxOverride()
{
    // Here the button's new state is itself the request, with no universes to check. The caption
    // is set at once, and the next Populate sets it again from Streaming.
    const bool on = ui->chkDmxOverride->isChecked();
    ui->chkDmxOverride->setText(on ? tr("Deactivate") : tr("Activate"));
    Stream()->SetDmxOverride(on);
}
