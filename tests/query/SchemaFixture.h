#pragma once
// A schema whose tables are data-model tables, as the data model makes them, for the tests.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <memory>
#include <string>

#include "query/npqClass.h"

class TTestSchema : public TnpqSchema {
    TARNEX_CLASS(TTestSchema, TnpqSchema)
public:
    explicit TTestSchema(TComponent* AOwner = nullptr) : TnpqSchema(AOwner) {}

    // A blank alias is derived from the table name.
    Integer CreateTable(const QString& sDatabaseName, const QString& sTableName,
                        const QString& sTableAlias) override;

    // Tables by alias (table name = alias upper-cased), each with fields of the given aliases.
    void AddTables(std::initializer_list<const char*> Aliases);
    TnpqDataModelTable* DataTable(const QString& Alias) {
        return static_cast<TnpqDataModelTable*>(Table(Alias));
    }
};

// While it lives, message dialogs are answered (OK) without being shown; their texts are kept.
class TDialogRecorder {
public:
    TDialogRecorder();
    ~TDialogRecorder();
    TDialogRecorder(const TDialogRecorder&) = delete;
    TDialogRecorder& operator=(const TDialogRecorder&) = delete;
    QStringList Texts;
};

// Root written as component text.
QByteArray ComponentText(TComponent& Root);
// A root of class T (registered) read from component text.
TComponent* ReadComponentRoot(const QByteArray& Bytes);
template <class T>
std::unique_ptr<T> ReadComponentAs(const QByteArray& Bytes) {
    return std::unique_ptr<T>(static_cast<T*>(ReadComponentRoot(Bytes)));
}

inline std::string S(const QString& Text) {
    return Text.toStdString();
}

// The message of the EnpqError that F raises; empty when none.
template <class F>
std::string ErrorOf(F&& Call) {
    try {
        Call();
    } catch (const EnpqError& E) {
        return S(E.Message());
    }
    return {};
}
