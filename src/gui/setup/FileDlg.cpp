#include "FileDlg.h"

#include "GuiNavigator.h"
#include "ShowFileNames.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
FileDlg* sFileDlg = nullptr;
const QString cError = QStringLiteral("error");
const QString cShowExt = QStringLiteral("kvt");
}

FileDlg::FileDlg(QWidget* parent)
    : VexaDlgBase(eFilePage, parent)
{
    setObjectName(QStringLiteral("FileDlg"));
    mList = new QListWidget(this);
    mName = new QLineEdit(this);
    auto* ok = new QPushButton(tr("&Ok"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mList);
    layout->addWidget(mName);
    layout->addLayout(buttons);

    connect(mList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (mSaveMode)
            mName->setText(QFileInfo(item->text()).completeBaseName());
        else
            ChooseFile(item->text());
    });
    connect(ok, &QPushButton::clicked, this, &FileDlg::Accept);
    connect(cancel, &QPushButton::clicked, this, &FileDlg::Cancel);
    sFileDlg = this;
}

FileDlg::~FileDlg()
{
    if (mLoop)
        mLoop->exit(0);
    if (sFileDlg == this)
        sFileDlg = nullptr;
}

FileDlg* FileDlg::GetInstance()
{
    return sFileDlg;
}

QStringList FileDlg::Files() const
{
    QStringList names;
    for (int row = 0; row < mList->count(); ++row)
        names << mList->item(row)->text();
    return names;
}

QString FileDlg::EnteredName() const
{
    return mName->text();
}

int FileDlg::Open(const QString& dir, const QString& ext)
{
    if (mLoop)
        return 0;
    mSaveMode = false;
    mDir = dir;
    mExt = ext;
    mName->clear();
    mName->hide();
    return Run();
}

int FileDlg::Save(const QString& dir, const QString& currentShowPath)
{
    if (mLoop)
        return 0;
    mSaveMode = true;
    mDir = dir;
    mExt = cShowExt;
    mName->setText(currentShowPath.isEmpty() ? QString() : QFileInfo(currentShowPath).completeBaseName());
    mName->show();
    return Run();
}

int FileDlg::Run()
{
    mSelectedPath = cError;
    mList->clear();
    const QDir dir(mDir);
    if (mDir.isEmpty() || !dir.exists()) {
        emit gGuiNavigator.GoBack();
        return 1;
    }
    mList->addItems(dir.entryList({QStringLiteral("*.") + mExt}, QDir::Files, QDir::Name | QDir::IgnoreCase));

    QEventLoop loop;
    mLoop = &loop;
    mResult = 0;
    mTakenAway = false;
    emit WaitingForUser();
    // The user may have answered already, from the signal.
    if (mLoop)
        loop.exec();
    mLoop = nullptr;
    if (!mTakenAway)
        emit gGuiNavigator.GoBack();
    return mResult;
}

void FileDlg::Finish(int result, const QString& path)
{
    if (!mLoop)
        return;
    mResult = result;
    mSelectedPath = path;
    QEventLoop* loop = mLoop;
    mLoop = nullptr;
    loop->exit(result);
}

void FileDlg::ChooseFile(const QString& name)
{
    if (!mLoop || mSaveMode || !Files().contains(name))
        return;
    Finish(1, QDir(mDir).filePath(name));
}

void FileDlg::EnterName(const QString& name)
{
    mName->setText(name);
}

bool FileDlg::IsValidShowName(const QString& name)
{
    // The name stays a file in the folder: no separators, no parent.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

void FileDlg::Accept()
{
    if (!mLoop)
        return;
    if (!mSaveMode) {
        const QListWidgetItem* item = mList->currentItem();
        if (item)
            ChooseFile(item->text());
        return;
    }
    QString name = mName->text().trimmed();
    const QString suffix = QStringLiteral(".") + mExt;
    if (name.endsWith(suffix, Qt::CaseInsensitive))
        name.chop(suffix.size());
    if (!IsValidShowName(name)) {
        Finish(1, cError);
        return;
    }
    const QString path = QDir(mDir).filePath(name + suffix);
    // Refused now, while the name can still be changed: its backup or
    // power-fail copy would not fit the file system later.
    if (!ShowFileNameFits(path)) {
        gGuiNavigator.Error(tr("File Save"), tr("The show name is too long.<br>A show name here may have at most "
                                                "%1 characters.")
                                                 .arg(MaxShowNameLength(mDir, name)));
        return;
    }
    Finish(1, path);
}

void FileDlg::Cancel()
{
    Finish(0, cError);
}

void FileDlg::CancelWait()
{
    if (!mLoop)
        return;
    mTakenAway = true;
    Cancel();
}
