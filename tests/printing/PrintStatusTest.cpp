#include "shell/PrintStatus.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

TEST(PrintStatus, LooksAsTheFormSays) {
    shell::TfPrintStatus Status;
    EXPECT_EQ(Status.windowTitle(), "Quillpost Print Status");
    EXPECT_EQ(Status.size(), QSize(512, 126));
    const auto* Group = Status.findChild<QGroupBox*>();
    ASSERT_TRUE(Group);
    EXPECT_EQ(Group->title(), " Printing Topic ");
    EXPECT_EQ(Group->geometry(), QRect(12, 20, 489, 49));
    EXPECT_EQ(Status.TopicName->parentWidget(), Group);
    EXPECT_EQ(Status.TopicName->width(), 469);
    EXPECT_TRUE(Status.TopicName->font().bold());
    EXPECT_EQ(Status.Button1->text(), "Cancel");
    EXPECT_EQ(Status.Button1->geometry(), QRect(412, 80, 89, 33));
    EXPECT_FALSE(Status.isModal());
}

TEST(PrintStatus, CancelIsReadBetweenPages) {
    shell::TfPrintStatus Status;
    Status.Start();
    EXPECT_TRUE(Status.isVisible());
    Status.ShowTopic("Prices \x80 list");
    EXPECT_EQ(Status.TopicName->text(), QString::fromUtf8("Prices \xE2\x82\xAC list"));
    EXPECT_FALSE(Status.Cancelled());
    // The click waits in the queue until the run asks between pages.
    QMetaObject::invokeMethod(Status.Button1, &QPushButton::click, Qt::QueuedConnection);
    EXPECT_TRUE(Status.Cancelled());
    EXPECT_FALSE(Status.isVisible());
    Status.Start();
    EXPECT_FALSE(Status.Cancelled());
    EXPECT_TRUE(Status.TopicName->text().isEmpty());
}

} // namespace
