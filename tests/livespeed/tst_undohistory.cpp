#include "FormGeometry.h"
#include "GuiTestFrame.h"
#include "OrvListWidget.h"
#include "TestMain.h"
#include "TouchRig.h"
#include "UndoDlg.h"
#include "UndoStack.h"

#include <QPushButton>
#include <QScrollBar>
#include <QUndoCommand>

// The undo history page over the console's one undo stack: its rows follow
// every push, undo, redo and clear, shown or hidden; Undo and Redo by button
// and soft key; touches on the list select nothing.
class UndoHistoryTest : public QObject
{
    Q_OBJECT

    TouchRig* mTouch = nullptr;
    UndoDlg* mPage = nullptr;

    OrvListWidget* List() const { return mPage->findChild<OrvListWidget*>(QStringLiteral("lstUndo")); }
    QPushButton* Button(const char* name) const { return mPage->findChild<QPushButton*>(QLatin1String(name)); }

    static void Push(const QString& text) { gUndoStack.push(new QUndoCommand(text)); }

    QStringList Rows() const
    {
        QStringList rows;
        for (int row = 0; row < List()->count(); ++row)
            rows.append(List()->item(row)->text());
        return rows;
    }

    // Per row whether it is white (applied) or in the list's own colours.
    QList<bool> White() const
    {
        QList<bool> white;
        for (int row = 0; row < List()->count(); ++row) {
            const QBrush brush = List()->item(row)->foreground();
            white.append(brush.style() == Qt::SolidPattern && brush.color() == QColor(Qt::white));
        }
        return white;
    }

    bool RowVisible(int row) const
    {
        const QRect shown = List()->viewport()->rect();
        const QRect at = List()->visualItemRect(List()->item(row));
        return shown.contains(at);
    }

    void Show()
    {
        mPage->HideDlg();
        mPage->ShowDlg();
    }

private slots:
    void initTestCase()
    {
        InitGuiResources();
        QString why;
        QVERIFY2(FormGeometry::UseConsoleStyleSheet(&why), qPrintable(why));
        mTouch = new TouchRig;
        QVERIFY(mTouch->Exposed);
        mPage = new UndoDlg(&mTouch->Window);
    }

    void init()
    {
        gUndoStack.clear();
        mPage->ShowDlg();
    }

    void cleanup() { mPage->HideDlg(); }

    void cleanupTestCase()
    {
        delete mPage;
        delete mTouch;
        gUndoStack.clear();
    }

    void form()
    {
        for (const char* text : {"A", "B", "C"})
            Push(QString::fromLatin1(text));
        FormGeometry::Verify(mPage);
        QVERIFY(!List()->isEnabled());
    }

    void emptyStack()
    {
        QVERIFY(Rows().isEmpty());
        QVERIFY(!Button("btnUndo")->isEnabled());
        QVERIFY(!Button("btnRedo")->isEnabled());
        mPage->OnSoftButton(0);
        mPage->OnSoftButton(2);
        QCOMPARE(gUndoStack.count(), 0);
    }

    // A, B, C and one undo: C on top in the list's own colour, B and A
    // white; Redo whitens C without scrolling.
    void newestFirstAppliedInWhite()
    {
        for (const char* text : {"A", "B", "C"})
            Push(QString::fromLatin1(text));
        Show();
        QVERIFY(Button("btnUndo")->isEnabled() && Button("btnRedo")->isEnabled());
        Button("btnUndo")->click();
        QCOMPARE(Rows(), (QStringList{"C", "B", "A"}));
        QCOMPARE(White(), (QList<bool>{false, true, true}));
        QVERIFY(RowVisible(0));
        const int scrolled = List()->verticalScrollBar()->value();
        Button("btnRedo")->click();
        QCOMPARE(White(), (QList<bool>{true, true, true}));
        QCOMPARE(List()->verticalScrollBar()->value(), scrolled);
        // At either end of the stack the buttons change nothing.
        Button("btnRedo")->click();
        QCOMPARE(gUndoStack.index(), 3);
        for (int i = 0; i < 4; ++i)
            mPage->OnSoftButton(0);
        QCOMPARE(gUndoStack.index(), 0);
        QCOMPARE(White(), (QList<bool>{false, false, false}));
        mPage->OnSoftButton(2);
        QCOMPARE(gUndoStack.index(), 1);
    }

    // Far down a long history the list scrolls to the row the next redo
    // would apply.
    void scrollsToTheNextRedo()
    {
        for (int i = 1; i <= 60; ++i)
            Push(QStringLiteral("Command %1").arg(i));
        QVERIFY(RowVisible(0));
        for (int i = 0; i < 50; ++i)
            gUndoStack.undo();
        QCOMPARE(List()->item(49)->text(), QString("Command 11"));
        QVERIFY(RowVisible(49));
        QVERIFY(!RowVisible(0));
    }

    void pushAfterUndosDropsThem()
    {
        for (const char* text : {"A", "B", "C"})
            Push(QString::fromLatin1(text));
        gUndoStack.undo();
        gUndoStack.undo();
        Push(QStringLiteral("D"));
        QCOMPARE(Rows(), (QStringList{"D", "A"}));
        QCOMPARE(White(), (QList<bool>{true, true}));
    }

    // The rows follow a clear at once; the buttons keep their state until
    // the page is shown again.
    void clearWhileShownOrHidden()
    {
        for (const char* text : {"A", "B"})
            Push(QString::fromLatin1(text));
        Show();
        gUndoStack.clear();
        QVERIFY(Rows().isEmpty());
        QVERIFY(Button("btnUndo")->isEnabled());
        mPage->OnSoftButton(0);
        mPage->OnSoftButton(2);
        QCOMPARE(gUndoStack.count(), 0);

        Push(QStringLiteral("C"));
        mPage->HideDlg();
        gUndoStack.clear();
        QVERIFY(Rows().isEmpty());
        mPage->ShowDlg();
        QVERIFY(!Button("btnUndo")->isEnabled());
        QVERIFY(!Button("btnRedo")->isEnabled());
    }

    // Markup in a command's text stays text.
    void rowsArePlainText()
    {
        Push(QStringLiteral("Rename Memory '<b>x</b>' to 'y'"));
        QCOMPARE(Rows(), QStringList{"Rename Memory '<b>x</b>' to 'y'"});
        QVERIFY(!List()->itemDelegate()->inherits("HtmlItemDelegate"));
    }

    // A tap on a row, through the console's touches, selects nothing and
    // undoes nothing.
    void touchesOnTheListAreSwallowed()
    {
        for (const char* text : {"A", "B", "C"})
            Push(QString::fromLatin1(text));
        List()->item(1)->setSelected(true);
        const QPoint row = List()->visualItemRect(List()->item(0)).center();
        mTouch->Press(List()->viewport(), row);
        mTouch->Release(List()->viewport(), row);
        QCoreApplication::sendPostedEvents();
        QVERIFY(List()->selectedItems().isEmpty());
        QCOMPARE(List()->LastRow(), -1);
        QCOMPARE(gUndoStack.index(), 3);
    }
};

TESSRA_TEST_MAIN(UndoHistoryTest)
#include "tst_undohistory.moc"
