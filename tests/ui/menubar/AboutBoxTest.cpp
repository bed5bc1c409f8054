// SPDX-License-Identifier: GPL-3.0-or-later
// The About box that "About Parlovox" brings up, with the windows as the program makes them.
#include "ui/UiFixture.h"

#include "ui/ApplicationScenes.h"
#include "ui/LayoutChecks.h"
#include "ui/RenderOutput.h"

#include "platform/linux/DesktopWorkspace.h"

#include <QDialog>
#include <QLabel>
#include <QPixmap>

namespace {

class AboutBox : public UiFixture
{
};

// A title bar shows the window's icon and three buttons beside the title, each about a text
// line high and wide.
TEST_F(AboutBox, ShowsTheProgramsIconTheWholeTitleTheVersionAndWhatItDoes)
{
    create();
    ui::ApplicationScenes scenes(*app, *updaterManager, [] {});
    platform::linux_impl::DesktopWorkspace workspace(QStringLiteral("1.2.3"));
    workspace.showAboutPanel();

    QDialog *about = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowTitle() == QStringLiteral("About Parlovox"))
            about = qobject_cast<QDialog *>(window);
    ASSERT_NE(about, nullptr);
    testsupport::saveRender(*about, QStringLiteral("about-box"));

    EXPECT_FALSE(about->windowIcon().isNull());
    QStringList texts;
    QPixmap picture;
    for (const QLabel *label : about->findChildren<QLabel *>()) {
        if (!label->isVisible())
            continue;
        texts.append(label->text());
        if (!label->pixmap().isNull())
            picture = label->pixmap();
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("Parlovox"))) << qPrintable(texts.join('|'));
    EXPECT_TRUE(texts.filter(QStringLiteral("1.2.3")).size() == 1) << qPrintable(texts.join('|'));
    EXPECT_TRUE(texts.contains(QStringLiteral("Push-to-talk dictation for the Linux desktop.")));
    // The program's own picture, not an empty one or Qt's stock information sign.
    ASSERT_GE(picture.width(), 48);
    const QColor middle = picture.toImage().pixelColor(picture.width() / 2, picture.height() / 8);
    EXPECT_GT(middle.green(), middle.red() + 60) << qPrintable(middle.name());

    const QFontMetrics metrics(about->font());
    const int titleBar = metrics.horizontalAdvance(about->windowTitle()) + 4 * 2 * metrics.height();
    EXPECT_GE(about->width(), titleBar);
    EXPECT_EQ(testsupport::cutWidgets(*about).join(u'\n').toStdString(), "");
    about->close();
}

} // namespace
