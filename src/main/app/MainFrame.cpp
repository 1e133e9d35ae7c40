#include "MainFrame.h"

#include "Paths.h"

#include <QLabel>
#include <QVBoxLayout>

MainFrame* MainFrame::sInstance = nullptr;

MainFrame::MainFrame(QWidget* parent)
    : QWidget(parent)
{
    Q_ASSERT_X(sInstance == nullptr, "src/main/app/MainFrame.cpp", "second top-level window");
    sInstance = this;
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(ProductName());
    setFixedSize(cScreenWidth, cScreenHeight);

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(ProductName(), this);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
}

MainFrame::~MainFrame()
{
    if (sInstance == this)
        sInstance = nullptr;
}

MainFrame* MainFrame::GetInstance()
{
    return sInstance;
}
