#pragma once

#include "TestHttpsServer.h"

#include "platform/PropertyList.h"
#include "tools/QMCommandRunner.h"
#include "update/QMURLConnection.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantList>

#include <gtest/gtest.h>

#include <functional>

// Runs the event loop until the condition holds or 20 seconds went by; answers the condition.
inline bool waitUntil(const std::function<bool()> &condition)
{
    QDeadlineTimer deadline(20000);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

inline bool writeFile(const QString &path, const QByteArray &contents, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(contents);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return true;
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The running executable's name, which an application folder's bin/ holds.
inline QString executableName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

// An application folder whose executable is a script that, when started, writes the label
// and its own path into the marker file.
inline void makeApplicationFolder(const QString &path, const QByteArray &label,
                                  const QString &markerPath)
{
    const QByteArray script =
        "#!/bin/sh\necho \"" + label + " $0\" > '" + QFile::encodeName(markerPath) + "'\n";
    writeFile(path + QStringLiteral("/bin/") + executableName(), script, true);
    writeFile(path + QStringLiteral("/share/tarmelo/Info.plist"),
              readFile(QStringLiteral(TARMELO_BUILD_BUNDLE_ROOT "/share/tarmelo/Info.plist")));
    // The interface files, for the job status sheet while this is the main bundle.
    QDir().mkpath(path + QStringLiteral("/share/tarmelo/resources"));
    QFile::link(QStringLiteral(TARMELO_SOURCE_RESOURCES "/interfaces"),
                path + QStringLiteral("/share/tarmelo/resources/interfaces"));
}

// The archive of the folder's items in the format ("tgz", "tbz", "tar" or "zip").
inline QByteArray makeArchive(const QString &folder, const QString &format)
{
    const QString archive = folder + QStringLiteral(".") + format;
    const std::shared_ptr<QMCommandRunner> runner = QMCommandRunner::create();
    runner->setWorkingDirectory(folder);
    if (format == u"zip") {
        runner->setCommandPath(QStringLiteral("/usr/bin/zip"));
        runner->setArguments({QStringLiteral("-qry"), archive, QStringLiteral(".")});
    } else {
        const QString options = format == u"tgz"   ? QStringLiteral("-czf")
                                : format == u"tbz" ? QStringLiteral("-cjf")
                                                   : QStringLiteral("-cf");
        runner->setCommandPath(QStringLiteral("/usr/bin/tar"));
        runner->setArguments({options, archive, QStringLiteral(".")});
    }
    EXPECT_EQ(runner->run(), 0) << runner->errorData().value_or(QByteArray()).toStdString();
    return readFile(archive);
}

inline QByteArray versionList(const QVariantList &versions)
{
    return platform::PropertyList::toXMLData(versions).value_or(QByteArray());
}

// A loopback server with the test authority trusted, for as long as the fixture lives.
class HttpsFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(certificates().authority.isNull() ? certificates().make() : true);
        ASSERT_TRUE(server.listen(certificates().serverCertificate, certificates().serverKey));
        QMURLConnection::setAdditionalCACertificatesForTesting({certificates().authority});
    }
    void TearDown() override { QMURLConnection::setAdditionalCACertificatesForTesting({}); }

    // Made once a run; kept to the end.
    static TestCertificates &certificates()
    {
        static TestCertificates *made = new TestCertificates;
        return *made;
    }
    TestHttpsServer server;
};
