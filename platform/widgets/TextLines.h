#pragma once
// The lines of a control's plain text as TStrings (a memo's, a code editor's): the text split at
// "\n", a final line break adding no line. Text ends every line with CR LF; SetText takes CR LF,
// LF or CR and drops a final line break. Every change writes the whole text again.
#include <QString>
#include <QStringList>

#include "platform/classes/StringList.h"

class TTextLines : public TStrings {
public:
    Integer Count() const override { return static_cast<Integer>(Lines().size()); }
    void Put(Integer Index, const QString& S) override;
    void Insert(Integer Index, const QString& S) override;
    void Delete(Integer Index) override;
    void Clear() override { SetPlainText(QString()); }
    QString Text() const override;
    void SetText(const QString& Value) override;

protected:
    QString Get(Integer Index) const override;
    // The control's text, lines joined by "\n".
    virtual QString PlainText() const = 0;
    virtual void SetPlainText(const QString& Value) = 0;

private:
    static void Check(Integer Index, qsizetype Count);
    QStringList Lines() const;
    void SetLines(const QStringList& L) { SetPlainText(L.join(QLatin1Char('\n'))); }
};
