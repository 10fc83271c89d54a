#pragma once
// The client libraries' own forward-only loops over the 10-column table (i1 integer, i2 bigint,
// n1/n2 NUMERIC(15,2), v1/v2 VARCHAR(40), d1/d2 TIMESTAMP, i3 integer, n3 NUMERIC(15,2)), each
// reading every value into a form a program can use: integers and numerics as numbers, strings as
// QString (from UTF-8), timestamps as the library gives them (SQLite and PostgreSQL: their text as
// QString; Firebird: days and time of day as a double). The driver benchmarks and the component
// benchmark run them against their own fetch of the same query.
#include <benchmark/benchmark.h>
#include <firebird/Interface.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/rtl/Types.h"

namespace rawfetch {

// Column kinds of the table, in order.
enum class TKind { Int, Numeric, Text, Stamp };
inline constexpr TKind Kinds[10] = {TKind::Int,  TKind::Int,   TKind::Numeric, TKind::Numeric, TKind::Text,
                                    TKind::Text, TKind::Stamp, TKind::Stamp,   TKind::Int,     TKind::Numeric};

// libsqlite3: one prepared statement stepped to its end an iteration.
inline void SQLite(benchmark::State& State, const QString& File, const char* SQL, Int64 Expected) {
    sqlite3* Db = nullptr;
    sqlite3_stmt* Stmt = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(File).constData(), &Db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(Db, SQL, -1, &Stmt, nullptr) != SQLITE_OK) {
        State.SkipWithError("libsqlite3 error");
        sqlite3_close(Db);
        return;
    }
    for (auto _ : State) {
        Int64 Count = 0;
        while (sqlite3_step(Stmt) == SQLITE_ROW) {
            for (int Column = 0; Column < 10; ++Column) {
                switch (Kinds[Column]) {
                    case TKind::Int:
                        benchmark::DoNotOptimize(sqlite3_column_int64(Stmt, Column));
                        break;
                    case TKind::Numeric:
                        benchmark::DoNotOptimize(sqlite3_column_double(Stmt, Column));
                        break;
                    case TKind::Text:
                    case TKind::Stamp: {
                        const char* Text = reinterpret_cast<const char*>(sqlite3_column_text(Stmt, Column));
                        benchmark::DoNotOptimize(QString::fromUtf8(Text, sqlite3_column_bytes(Stmt, Column)));
                        break;
                    }
                }
            }
            ++Count;
        }
        sqlite3_reset(Stmt);
        if (Count != Expected) {
            State.SkipWithError("rows missing");
        }
    }
    sqlite3_finalize(Stmt);
    sqlite3_close(Db);
    State.SetItemsProcessed(State.iterations() * Expected);
}

// libfbclient: the statement prepared once, a cursor opened and fetched to its end an iteration
// in one transaction, the columns read from the output message (SYSDBA, UTF8).
inline void Firebird(benchmark::State& State, const QString& File, const char* SQL, Int64 Expected) {
    namespace fb = ::Firebird;
    const QByteArray Path = QFile::encodeName(File);
    fb::IMaster* Master = fb::fb_get_master_interface();
    fb::ThrowStatusWrapper St(Master->getStatus());
    try {
        fb::IXpbBuilder* Dpb = Master->getUtilInterface()->getXpbBuilder(&St, fb::IXpbBuilder::DPB, nullptr, 0);
        Dpb->insertString(&St, isc_dpb_user_name, "SYSDBA");
        Dpb->insertString(&St, isc_dpb_lc_ctype, "UTF8");
        fb::IProvider* Provider = Master->getDispatcher();
        fb::IAttachment* Att =
            Provider->attachDatabase(&St, Path.constData(), Dpb->getBufferLength(&St), Dpb->getBuffer(&St));
        Dpb->dispose();
        fb::ITransaction* Tr = Att->startTransaction(&St, 0, nullptr);
        fb::IStatement* Stmt = Att->prepare(&St, Tr, 0, SQL, SQL_DIALECT_V6, 0);
        fb::IMessageMetadata* Meta = Stmt->getOutputMetadata(&St);
        std::vector<unsigned char> Row(Meta->getMessageLength(&St));
        const unsigned Count = Meta->getCount(&St);
        std::vector<unsigned> Offsets(Count);
        std::vector<unsigned> Types(Count);
        std::vector<int> Scales(Count);
        for (unsigned I = 0; I < Count; ++I) {
            Offsets[I] = Meta->getOffset(&St, I);
            Types[I] = Meta->getType(&St, I) & ~1u;
            Scales[I] = Meta->getScale(&St, I);
        }
        for (auto _ : State) {
            fb::IResultSet* Cursor = Stmt->openCursor(&St, Tr, nullptr, nullptr, Meta, 0);
            Int64 Rows = 0;
            while (Cursor->fetchNext(&St, Row.data()) == fb::IStatus::RESULT_OK) {
                for (unsigned I = 0; I < Count; ++I) {
                    const unsigned char* P = Row.data() + Offsets[I];
                    switch (Types[I]) {
                        case SQL_VARYING: {
                            std::uint16_t Length = 0;
                            std::memcpy(&Length, P, sizeof Length);
                            benchmark::DoNotOptimize(
                                QString::fromUtf8(reinterpret_cast<const char*>(P + 2), Length));
                            break;
                        }
                        case SQL_TIMESTAMP: {
                            ISC_TIMESTAMP Stamp;
                            std::memcpy(&Stamp, P, sizeof Stamp);
                            benchmark::DoNotOptimize(Stamp.timestamp_date + Stamp.timestamp_time / 864000000.0);
                            break;
                        }
                        case SQL_LONG: {
                            std::int32_t Value = 0;
                            std::memcpy(&Value, P, sizeof Value);
                            benchmark::DoNotOptimize(Value);
                            break;
                        }
                        default: {
                            std::int64_t Value = 0;
                            std::memcpy(&Value, P, sizeof Value);
                            // A scaled integer stays as it is: the scale is the column's.
                            benchmark::DoNotOptimize(Value);
                            benchmark::DoNotOptimize(Scales[I]);
                            break;
                        }
                    }
                }
                ++Rows;
            }
            Cursor->close(&St);
            if (Rows != Expected) {
                State.SkipWithError("rows missing");
            }
        }
        Meta->release();
        Stmt->free(&St);
        Tr->commit(&St);
        Att->detach(&St);
        Provider->release();
    } catch (const fb::FbException&) {
        State.SkipWithError("libfbclient error");
    }
    St.dispose();
    State.SetItemsProcessed(State.iterations() * Expected);
}

// libpq: DECLARE a NO SCROLL cursor for SQL in a read-only transaction and FETCH FORWARD Rowset
// rows a round trip, an iteration; Setup (e.g. the search path) runs once on the connection.
inline void PostgreSQL(benchmark::State& State, const char* Conninfo, const QByteArray& Setup, const QByteArray& SQL,
                       int Rowset, Int64 Expected) {
    PGconn* Conn = PQconnectdb(Conninfo);
    if (PQstatus(Conn) != CONNECTION_OK) {
        State.SkipWithError("libpq error");
        PQfinish(Conn);
        return;
    }
    if (!Setup.isEmpty()) {
        PQclear(PQexec(Conn, Setup.constData()));
    }
    const QByteArray Declare = "DECLARE c NO SCROLL CURSOR FOR " + SQL;
    const QByteArray Fetch = "FETCH FORWARD " + QByteArray::number(Rowset) + " FROM c";
    for (auto _ : State) {
        PQclear(PQexec(Conn, "BEGIN READ ONLY"));
        PQclear(PQexec(Conn, Declare.constData()));
        Int64 Count = 0;
        for (;;) {
            PGresult* R = PQexec(Conn, Fetch.constData());
            const int Rows = PQntuples(R);
            for (int Row = 0; Row < Rows; ++Row) {
                for (int Column = 0; Column < 10; ++Column) {
                    const char* Text = PQgetvalue(R, Row, Column);
                    switch (Kinds[Column]) {
                        case TKind::Int:
                            benchmark::DoNotOptimize(std::strtoll(Text, nullptr, 10));
                            break;
                        case TKind::Numeric:
                            benchmark::DoNotOptimize(std::strtod(Text, nullptr));
                            break;
                        case TKind::Text:
                        case TKind::Stamp:
                            benchmark::DoNotOptimize(QString::fromUtf8(Text, PQgetlength(R, Row, Column)));
                            break;
                    }
                }
            }
            PQclear(R);
            Count += Rows;
            if (Rows < Rowset) {
                break;
            }
        }
        PQclear(PQexec(Conn, "CLOSE c"));
        PQclear(PQexec(Conn, "COMMIT"));
        if (Count != Expected) {
            State.SkipWithError("rows missing");
        }
    }
    PQfinish(Conn);
    State.SetItemsProcessed(State.iterations() * Expected);
}

}  // namespace rawfetch
