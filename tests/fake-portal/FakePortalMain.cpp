// SPDX-License-Identifier: MIT
// A fake desktop portal in a process of its own, for a program that must find the portal's
// values already in place when it starts (tests/app/with-session-bus.sh dark-portal).
//   fake_portal [--file-chooser] [GROUP KEY VALUE…]   offers the file chooser, holds each unsigned
// VALUE, then prints "ready" and serves until it is stopped.
#include "tests/support/FakePortal.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const bool fileChooser = !args.isEmpty() && args.front() == QLatin1String("--file-chooser");
    if (fileChooser)
        args.removeFirst();
    if ((args.isEmpty() && !fileChooser) || args.size() % 3 != 0) {
        std::fprintf(stderr, "usage: fake_portal [--file-chooser] [GROUP KEY VALUE…]\n");
        return 2;
    }
    kovalt::test::FakePortal portal;
    if (!portal.serving())
        return 1;
    if (fileChooser)
        portal.serveFileChooser();
    for (qsizetype i = 0; i < args.size(); i += 3) {
        bool ok = false;
        const std::uint32_t value = args[i + 2].toUInt(&ok);
        if (!ok) {
            std::fprintf(stderr, "fake_portal: not an unsigned value: %s\n", qPrintable(args[i + 2]));
            return 2;
        }
        portal.hold(args[i], args[i + 1], QVariant::fromValue(value));
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
