// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/HttpClient.h"
#include "bench/support/SplitReplyServer.h"
#include "support/VirtualScheduler.h"

#include <QCoroTask>

#include <gtest/gtest.h>

#include <map>

#include <dlfcn.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

// How many times each socket was told to acknowledge at once.
std::map<int, int> &quickAcknowledgements()
{
    static std::map<int, int> counts;
    return counts;
}

} // namespace

// Every socket option this test program sets passes through here on its way to the system, so
// the test sees when the client asks for quick acknowledgements, which no reply time shows
// reliably.
extern "C" int setsockopt(int socket, int level, int name, const void *value,
                          socklen_t length) noexcept
{
    using Call = int (*)(int, int, int, const void *, socklen_t);
    static const auto system = reinterpret_cast<Call>(::dlsym(RTLD_NEXT, "setsockopt"));
    if (level == IPPROTO_TCP && name == TCP_QUICKACK)
        ++quickAcknowledgements()[socket];
    return system(socket, level, name, value, length);
}

namespace {

// The system stops acknowledging at once by itself soon after a connection has carried a
// request and its reply; a server that sends a reply's body only once its head is acknowledged
// then holds every later reply back by 40 ms. So the client asks again after each arrival, not
// once per connection. (On a busy machine the system may acknowledge a head by itself before
// the client reads it; head and body are then read at once and there is nothing left to ask.
// Half the replies leave room for that, once per connection stays far below.)
TEST(HttpClient, EveryReplyOnAKeptConnectionIsAcknowledgedAtOnce)
{
    bench::SplitReplyServer server;
    ASSERT_TRUE(server.listen());
    testsupport::VirtualScheduler scheduler;
    HttpClient http(scheduler);
    quickAcknowledgements().clear();
    constexpr int requests = 20;
    for (int i = 0; i < requests; ++i) {
        HttpClient::Request request;
        request.url = QUrl(QStringLiteral("http://127.0.0.1:%1/health").arg(server.port()));
        request.maximumReplyBytes = 100;
        const HttpClient::Response response = QCoro::waitFor(http.send(request));
        ASSERT_EQ(response.outcome, HttpClient::Response::Outcome::completed) << i;
        EXPECT_EQ(response.body, "ok");
    }
    EXPECT_EQ(server.connections(), 1) << "every request went over one kept connection";
    ASSERT_EQ(quickAcknowledgements().size(), 1u);
    EXPECT_GE(quickAcknowledgements().begin()->second, requests / 2)
        << "asked again after the replies that came in parts";
}

} // namespace
