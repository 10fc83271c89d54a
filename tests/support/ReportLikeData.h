#pragma once
// Sample data shaped like a page store's item stream, for the coder's tests and benchmarks.
#include <QByteArray>
#include <QLatin1Char>
#include <QString>

namespace testutil {

// Item records of 45 bytes as a report writes them (type, a box that moves down the page, an
// offset that grows, colours) between lines of ANSI text with a running number.
inline QByteArray ReportLike(qsizetype N) {
    QByteArray B;
    B.reserve(N + 128);
    int Item = 0;
    while (B.size() < N) {
        char Rec[45] = {};
        const int Top = 40 + (Item % 60) * 18;
        Rec[0] = static_cast<char>(Item % 7 == 0 ? 1 : 0);
        Rec[1] = static_cast<char>(Top & 0xFF);
        Rec[2] = static_cast<char>(Top >> 8);
        Rec[3] = static_cast<char>((Item % 5) * 30);
        Rec[5] = static_cast<char>(0xE0 + Item % 3);
        Rec[7] = static_cast<char>((Top + 16) & 0xFF);
        Rec[8] = static_cast<char>((Top + 16) >> 8);
        Rec[13] = static_cast<char>(0xFF);
        const qint64 Offset = qint64(Item) * 31;
        for (int K = 0; K < 8; ++K) {
            Rec[15 + K] = static_cast<char>((Offset >> (8 * K)) & 0xFF);
        }
        Rec[23] = static_cast<char>(20 + Item % 11);
        B.append(Rec, 45);
        if (Item % 3 == 0) {
            B.append(QStringLiteral("Cliente %1  São José dos Campos  R$ %2,%3\r\n")
                         .arg(Item, 6, 10, QLatin1Char('0'))
                         .arg(Item * 37 % 10000)
                         .arg(Item % 100, 2, 10, QLatin1Char('0'))
                         .toLatin1());
        }
        ++Item;
    }
    B.truncate(N);
    return B;
}

}  // namespace testutil
