// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/UiFixture.h"

#include "ui/RenderOutput.h"

#include "ui/kit/SectionHeader.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/settings/GeneralTab.h"
#include "ui/settings/ServerStatusCard.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using testsupport::HttpReply;
using ui::GeneralTab;

class General : public UiFixture
{
protected:
    GeneralTab &open()
    {
        tab = std::make_unique<GeneralTab>(*app, *updaterManager, *bundle);
        tab->resize(560, 480);
        tab->show();
        return *tab;
    }
    QStringList cardTexts() const
    {
        QStringList texts;
        for (const QLabel *label : tab->statusCard().findChildren<QLabel *>())
            texts.append(label->text());
        return texts;
    }

    std::unique_ptr<GeneralTab> tab;
};

TEST_F(General, EveryKeystrokeWritesAllSettingsAndResetComesAndGoes)
{
    create();
    open();
    EXPECT_EQ(tab->serverField().text(), QStringLiteral("http://127.0.0.1:8080"));
    EXPECT_TRUE(tab->resetButton().isHidden());
    // Showing the tab writes nothing.
    EXPECT_FALSE(defaults->string(QStringLiteral("serverURL")).has_value());

    QTest::keyClick(&tab->serverField(), Qt::Key_Backspace);
    EXPECT_EQ(defaults->string(QStringLiteral("serverURL")),
              QStringLiteral("http://127.0.0.1:808"));
    EXPECT_FALSE(tab->resetButton().isHidden());
    defaults->remove(QStringLiteral("autoPaste"));
    QTest::keyClicks(&tab->serverField(), QStringLiteral("1"));
    EXPECT_EQ(defaults->string(QStringLiteral("serverURL")),
              QStringLiteral("http://127.0.0.1:8081"));
    EXPECT_EQ(defaults->boolean(QStringLiteral("autoPaste")), true);
    testsupport::saveRender(*tab, QStringLiteral("general-custom-url"));

    tab->resetButton().click();
    EXPECT_EQ(app->serverURL(), AppState::defaultServerURL);
    EXPECT_EQ(defaults->string(QStringLiteral("serverURL")), AppState::defaultServerURL);
    EXPECT_EQ(tab->serverField().text(), AppState::defaultServerURL);
    EXPECT_TRUE(tab->resetButton().isHidden());

    QTest::keyClick(&tab->languageField(), Qt::Key_Backspace);
    EXPECT_EQ(defaults->string(QStringLiteral("language")), QStringLiteral("e"));
    QTest::keyClick(&tab->languageField(), Qt::Key_Backspace);
    EXPECT_EQ(defaults->string(QStringLiteral("language")), QString());
    tab->autoPasteToggle().click();
    EXPECT_EQ(defaults->boolean(QStringLiteral("autoPaste")), false);
}

TEST_F(General, AServerURLOfTenThousandCharactersIsKeptWhole)
{
    const QString url =
        QStringLiteral("http://example.invalid/") + QString(10000, QLatin1Char('a'));
    defaults->setString(QStringLiteral("serverURL"), url);
    create();
    open();
    EXPECT_EQ(tab->serverField().text(), url);
    tab->serverField().end(false);
    QTest::keyClicks(&tab->serverField(), QStringLiteral("b"));
    EXPECT_EQ(defaults->string(QStringLiteral("serverURL")), url + QLatin1Char('b'));
    // The card shows one line of it.
    for (const QLabel *label : tab->statusCard().findChildren<QLabel *>())
        EXPECT_LT(label->text().size(), 200);
    EXPECT_LE(tab->statusCard().sizeHint().width(), 560);
    testsupport::saveRender(*tab, QStringLiteral("general-long-url"));
}

TEST_F(General, TheFieldDropsBlanksOnLeavingAndTheCardHidesThePassword)
{
    create();
    open();
    tab->serverField().setFocus();
    ASSERT_TRUE(testsupport::waitUntil([this] { return tab->serverField().hasFocus(); }));
    tab->serverField().selectAll();
    QTest::keyClicks(&tab->serverField(), QStringLiteral(" http://alice:secret@host:1 "));
    // Typing keeps the blank that may still be followed by more.
    EXPECT_EQ(app->serverURL(), QStringLiteral(" http://alice:secret@host:1 "));
    QTest::keyClick(&tab->serverField(), Qt::Key_Return);
    EXPECT_EQ(app->serverURL(), QStringLiteral("http://alice:secret@host:1"));
    EXPECT_EQ(defaults->string(QStringLiteral("serverURL")),
              QStringLiteral("http://alice:secret@host:1"));
    EXPECT_TRUE(cardTexts().contains(QStringLiteral("http://alice:***@host:1")))
        << cardTexts().join(QLatin1Char('|')).toStdString();

    // The field shows the password only while it is being edited.
    EXPECT_EQ(tab->serverField().text(), app->serverURL());
    tab->languageField().setFocus();
    ASSERT_TRUE(testsupport::waitUntil([this] { return !tab->serverField().hasFocus(); }));
    EXPECT_EQ(tab->serverField().text(), QStringLiteral("http://alice:***@host:1"));
    EXPECT_EQ(app->serverURL(), QStringLiteral("http://alice:secret@host:1"));
    testsupport::saveRender(*tab, QStringLiteral("general-url-with-password"));
    tab->serverField().setFocus();
    ASSERT_TRUE(testsupport::waitUntil([this] { return tab->serverField().hasFocus(); }));
    QTest::keyClick(&tab->serverField(), Qt::Key_End);
    QTest::keyClicks(&tab->serverField(), QStringLiteral("0"));
    EXPECT_EQ(app->serverURL(), QStringLiteral("http://alice:secret@host:10"));
}

TEST_F(General, CheckShowsProgressUntilTheProbeFlipsTheCard)
{
    defaults->setString(QStringLiteral("serverURL"), server.url());
    create();
    open();
    EXPECT_TRUE(cardTexts().contains(QStringLiteral("Server Offline")));
    testsupport::saveRender(*tab, QStringLiteral("general-offline"));

    server.enqueue(HttpReply::text(200, QByteArray("ok")), "/health");
    QPushButton &check = tab->statusCard().checkButton();
    check.click();
    EXPECT_TRUE(tab->statusCard().isChecking());
    EXPECT_FALSE(check.isEnabled());
    EXPECT_TRUE(check.text().isEmpty());
    testsupport::saveRender(*tab, QStringLiteral("general-checking"));
    // A second press while the probe runs sends nothing more.
    check.click();
    ASSERT_TRUE(testsupport::waitUntil([this] { return !tab->statusCard().isChecking(); }));
    EXPECT_EQ(server.requestsTo("/health").size(), 1);
    EXPECT_TRUE(check.isEnabled());
    EXPECT_EQ(check.text(), QStringLiteral("Check"));
    EXPECT_TRUE(cardTexts().contains(QStringLiteral("Server Connected")));
    EXPECT_TRUE(cardTexts().contains(server.url()));
    testsupport::saveRender(*tab, QStringLiteral("general-connected"));

    // A window closed during a probe is left alone when the answer comes.
    server.stop();
    check.click();
    tab.reset();
    ASSERT_TRUE(testsupport::waitUntil([this] { return !app->serverReachable(); }));
}

TEST_F(General, SystemTogglesFollowTheLoginItemAndTheUpdater)
{
    loginItem->failures = {QStringLiteral("read-only autostart folder")};
    create();
    open();
    tab->launchAtLoginToggle().click();
    EXPECT_FALSE(tab->launchAtLoginToggle().isChecked());
    EXPECT_FALSE(app->launchAtLogin());
    tab->launchAtLoginToggle().click();
    EXPECT_TRUE(tab->launchAtLoginToggle().isChecked());
    EXPECT_TRUE(loginItem->enabled);

    EXPECT_TRUE(tab->automaticUpdatesToggle().isChecked());
    tab->automaticUpdatesToggle().click();
    EXPECT_FALSE(updater->automaticallyChecksForUpdates());
    updater->setCanCheck(false);
    EXPECT_FALSE(tab->checkForUpdatesButton().isEnabled());
    updater->setCanCheck(true);
    tab->checkForUpdatesButton().click();
    EXPECT_TRUE(updater->calls.contains(QStringLiteral("check")));
    // Neither is a user setting.
    EXPECT_FALSE(defaults->string(QStringLiteral("serverURL")).has_value());
}

TEST_F(General, ALateAnswerForAnEarlierURLNeitherChangesTheCardNorEndsTheNewCheck)
{
    // The first URL names a server path that never answers; the probe runs to its timeout.
    server.setHandler("/old/health", [](const auto &) { return HttpReply::hang(); });
    defaults->setString(QStringLiteral("serverURL"), server.url() + QStringLiteral("/old"));
    create();
    open();
    QPushButton &check = tab->statusCard().checkButton();
    check.click();
    ASSERT_TRUE(testsupport::waitUntil([this] { return server.requestCount() == 1; }));

    // Corrected while that probe runs: the new URL can be checked at once.
    tab->serverField().selectAll();
    QTest::keyClicks(&tab->serverField(), server.url());
    ASSERT_EQ(app->serverURL(), server.url());
    EXPECT_FALSE(tab->statusCard().isChecking());
    EXPECT_TRUE(check.isEnabled());
    scheduler->advance(30);
    server.enqueue(HttpReply::text(200, QByteArray("ok")), "/health");
    check.click();
    ASSERT_TRUE(testsupport::waitUntil([this] { return !tab->statusCard().isChecking(); }));
    EXPECT_TRUE(cardTexts().contains(QStringLiteral("Server Connected")));

    // Checked again, slowly this time, while the first probe gives up at its minute.
    HttpReply slow = HttpReply::text(200, QByteArray("ok"));
    slow.delayMs = 1500;
    server.enqueue(slow, "/health");
    check.click();
    ASSERT_TRUE(testsupport::waitUntil([this] { return server.requestCount() == 3; }));
    scheduler->advance(30);
    testsupport::waitUntil([] { return false; }, 300);
    EXPECT_TRUE(app->serverReachable());
    EXPECT_TRUE(cardTexts().contains(QStringLiteral("Server Connected")));
    EXPECT_TRUE(tab->statusCard().isChecking());
    EXPECT_FALSE(check.isEnabled());
    ASSERT_TRUE(testsupport::waitUntil([this] { return !tab->statusCard().isChecking(); }, 5000));
    EXPECT_TRUE(cardTexts().contains(QStringLiteral("Server Connected")));
}

TEST_F(General, WithoutAnUpdateFeedNeitherUpdateControlCanBeUsed)
{
    updater->feed = false;
    updater->setCanCheck(false);
    create();
    open();
    EXPECT_FALSE(tab->automaticUpdatesToggle().isEnabled());
    EXPECT_FALSE(tab->automaticUpdatesToggle().isChecked());
    EXPECT_FALSE(tab->checkForUpdatesButton().isEnabled());
    render(*tab, QStringLiteral("general-without-update-feed"));
}

TEST_F(General, SectionHeadersShowTheirTitlesInCapitals)
{
    create();
    open();
    QStringList headers;
    for (const ui::SectionHeader *header : tab->findChildren<ui::SectionHeader *>()) {
        for (const QLabel *label : header->findChildren<QLabel *>()) {
            if (!qobject_cast<const ui::SymbolLabel *>(label))
                headers.append(label->text());
        }
    }
    EXPECT_EQ(headers, (QStringList{QStringLiteral("SERVER URL"), QStringLiteral("BEHAVIOR"),
                                    QStringLiteral("SYSTEM")}));
}
