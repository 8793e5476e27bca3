#pragma once

#include <QByteArray>
#include <QFile>

// The peak resident size of this process since the last reset (Linux's high-water mark,
// which clear_refs resets), so that a case reports its own peak and not that of making its
// data. Resident pages count whether the heap, a mapping or the kernel made them.
struct PeakMemory
{
    static void reset()
    {
        QFile file(QStringLiteral("/proc/self/clear_refs"));
        if (file.open(QIODevice::WriteOnly))
            file.write("5");
    }
    static double megabytes() { return statusMegabytes("VmHWM:"); }
    static double residentMegabytes() { return statusMegabytes("VmRSS:"); }

private:
    static double statusMegabytes(const char *key)
    {
        QFile file(QStringLiteral("/proc/self/status"));
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : file.readAll().split('\n'))
            if (line.startsWith(key))
                return line.mid(qstrlen(key)).trimmed().split(' ').first().toDouble() / 1024.0;
        return 0;
    }
};
