/*
 * Builds the dictionary keys of names and the errors raised when a streamed element cannot join
 * its parent.
 */
#include "query/npqClass/npqNames.h"

#include "platform/rtl/StrUtils.h"
#include "viewer/npqUtil.h"

QString npqNames::Key(const QString& Name) {
    return rtl::UpperCase(Name);
}

void npqNames::RaiseAttach(const QString& Cause) {
    throw EnpqError(QStringLiteral("Erro: %1").arg(Cause));
}

// Element must not be null; a null Parent is written as "nil".
QString npqNames::WrongParent(const TComponent* Element, const TComponent* Parent) {
    return QStringLiteral("%1 não pode ser lido dentro de %2")
        .arg(QString::fromLatin1(Element->ClassName()),
             Parent != nullptr ? QString::fromLatin1(Parent->ClassName()) : QStringLiteral("nil"));
}
