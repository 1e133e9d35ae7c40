#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class ExpectPrompt;
class ManualTimer;
class QTimer;

// The operator at the console, answering the question boxes and PIN prompts
// that the code under test asks, one after the other, in the order queued:
// with the surface's keys as they come from the board (the right soft key
// for Yes or Ok, the middle one for No, the left one for Cancel, NAV), and
// for a PIN with the digits touched on the page's keypad through the
// window's touch road, then the right soft key. Each answer waits until its
// prompt is the page on top and the slide to it has ended (played on the
// test's animation clock when one is installed), so the caller's page
// changes before and after run exactly as in the program.
//
// A prompt of another kind than the answer queued for it (a question where
// a PIN was expected, or the other way round) is left with NAV and noted in
// Mismatches(), so a test never hangs on it. GUI thread only.
class OperatorAnswers : public QObject
{
    Q_OBJECT

public:
    enum E_Key
    {
        eYes,    // right soft key: Yes, Ok, or a PIN with the digits typed
        eNo,     // middle soft key
        eCancel, // left soft key (on the PIN page: Clear)
        eNav
    };

    explicit OperatorAnswers(QObject* parent = nullptr);
    ~OperatorAnswers() override;

    // Queues an answer to the next question box or PIN prompt.
    void Key(E_Key key);
    // Queues a PIN: the digits touched one by one, then the right soft key.
    void Pin(const QString& digits);

    // Two NAV presses within the double-press time go Home on the console.
    // With the page manager's double-press timer in the test's hands, the
    // operator lets that time pass after every NAV answer.
    void SetDoublePressTimer(ManualTimer* timer);

    // Answers still queued.
    int Pending() const;
    // The title of every prompt answered, in order ("Save Show", "Unlock").
    QStringList Asked() const;
    QStringList Mismatches() const;

private:
    struct T_Answer
    {
        bool pin;
        E_Key key;
        QString digits;
        // Tells the watch for unexpected boxes that this prompt is awaited.
        std::shared_ptr<ExpectPrompt> expected;
    };

    void Poll();
    void Give(const T_Answer& answer);
    void PressKey(int keyId);
    void TouchCentre(QWidget* widget);

    QVector<T_Answer> mQueue;
    QStringList mAsked;
    QStringList mMismatches;
    QTimer* mPoll;
    ManualTimer* mDblPress = nullptr;
};
