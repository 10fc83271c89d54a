#include "platform/widgets/TextLines.h"

void TTextLines::Put(Integer Index, const QString& S) {
    QStringList L = Lines();
    Check(Index, L.size());
    L[Index] = S;
    SetLines(L);
}

void TTextLines::Insert(Integer Index, const QString& S) {
    QStringList L = Lines();
    if (Index < 0 || Index > L.size()) {
        IndexError(Index);
    }
    L.insert(Index, S);
    SetLines(L);
}

void TTextLines::Delete(Integer Index) {
    QStringList L = Lines();
    Check(Index, L.size());
    L.removeAt(Index);
    SetLines(L);
}

QString TTextLines::Text() const {
    const QStringList L = Lines();
    QString S;
    for (const QString& Line : L) {
        S += Line + QStringLiteral("\r\n");
    }
    return S;
}

void TTextLines::SetText(const QString& Value) {
    QString S = Value;
    S.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (S.endsWith(QLatin1Char('\n'))) {
        S.chop(1);
    }
    SetPlainText(S);
}

QString TTextLines::Get(Integer Index) const {
    const QStringList L = Lines();
    Check(Index, L.size());
    return L[Index];
}

void TTextLines::Check(Integer Index, qsizetype Count) {
    if (Index < 0 || Index >= Count) {
        IndexError(Index);
    }
}

QStringList TTextLines::Lines() const {
    const QString S = PlainText();
    if (S.isEmpty()) {
        return {};
    }
    QStringList L = S.split(QLatin1Char('\n'));
    if (L.size() > 1 && L.last().isEmpty()) {
        L.removeLast();
    }
    return L;
}
