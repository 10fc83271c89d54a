/*
 * Builds one SQL statement, or a short series, for a structure call and runs it at once on a
 * borrowed connection, logging the text in Comandos first. Creating a table is spread over several
 * calls: CTIniciar names the table and empties the column list, CTCampo adds a column definition,
 * and CTFinalizar joins them into a single create table. Column types come from nUtilDB for the
 * connection type given at construction, which also decides the index syntax and whether column
 * positions are applied.
 */
#pragma once
// A conversion module for the round-trip tests: plain DDL on Firebird or PostgreSQL for tables,
// columns, primary keys ("PK" + table), indexes, unique and foreign keys, views and sequences;
// names are written unquoted as the structure gives them. A drop of an object that is not there
// fails like the server does. Triggers, procedures and changes through a temporary column are not
// made here: those raise EInvalidOperation.
#include <QStringList>

#include "data/connection/nSQLConnection_U.h"
#include "data/structure/nConvBase.h"
#include "data/util/nUtilDB/TiposSQL.h"
#include "platform/classes/StringList.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

class TConvDDL : public InDMConvBase {
public:
    // The connection is held by reference and not owned, so it must outlive this object. ATipoCon
    // has to match its server, since the SQL dialect is chosen from it alone.
    TConvDDL(TnSQLConnection& AConexao, TTipoCon ATipoCon) : FConexao(AConexao), FTipoCon(ATipoCon) {}

    // A statement is added before it runs, so one that the server refuses is listed too.
    // Transaction calls and Reconectar leave no entry.
    QStringList Comandos;  // what ran, in order

    // On false, FTabela and FColunas keep their earlier content, so going on to CTCampo would add
    // columns to the previous table's list.
    bool CTIniciar(const QString& ATabela) override {
        TStringList Tabelas;
        FConexao.GetTableNames(QString(), QString(), QString(), &Tabelas, {osMy}, {tkTable}, false);
        for (Integer I = 0; I < Tabelas.Count(); ++I) {
            // Servers fold unquoted names, Firebird to upper case and PostgreSQL to lower case, so
            // "Cliente" has to match both CLIENTE and cliente.
            if (Tabelas[I].compare(ATabela, Qt::CaseInsensitive) == 0) {
                return false;
            }
        }
        FTabela = ATabela;
        FColunas.clear();
        return true;
    }
    void CTCampo(const QString& ACampo, TFieldType ATipo, Integer ATamanho, Integer AEscala, bool ANotNull,
                 const QString&) override {
        FColunas << ACampo + u' ' + Tipo(ATipo, ATamanho, AEscala) + (ANotNull ? QStringLiteral(" not null") : QString());
    }
    // The key "~" means a table without a primary key. With FTabela "T", one column "ID integer
    // not null" and the key "ID", the statement is "create table T (ID integer not null,
    // constraint PKT primary key (ID))".
    void CTFinalizar(const QString& AChave) override {
        QStringList Partes = FColunas;
        if (AChave != u"~") {
            Partes << QStringLiteral("constraint PK%1 primary key (%2)").arg(FTabela, AChave);
        }
        Executar(QStringLiteral("create table %1 (%2)").arg(FTabela, Partes.join(QStringLiteral(", "))));
    }
    // The column is added as nullable and tightened afterwards, because rows already in the table
    // have no value for it. AUpdateNotNull is a complete statement that fills those rows, so it
    // must run before "set not null".
    void CriarCampo(const QString& ATabela, const QString& ACampo, TFieldType ATipo, Integer ATamanho,
                    Integer AEscala, Integer APosicao, bool ANotNull, bool, const QString& AUpdateNotNull,
                    const QString&) override {
        Executar(QStringLiteral("alter table %1 add %2 %3").arg(ATabela, ACampo, Tipo(ATipo, ATamanho, AEscala)));
        if (ANotNull) {
            if (!AUpdateNotNull.isEmpty()) {
                Executar(AUpdateNotNull);
            }
            Executar(QStringLiteral("alter table %1 alter %2 set not null").arg(ATabela, ACampo));
        }
        // APosicao counts from 0 but Firebird's position clause counts from 1, so 0 becomes
        // position 1. A negative value leaves the column where the server put it.
        if (FTipoCon == TTipoCon::FireBird && APosicao >= 0) {
            MudarPosicaoCampo(ATabela, ACampo, APosicao + 1);
        }
    }
    void CriarPRIMARYKEY(const QString& ATabela, const QString& ACampos) override {
        Executar(QStringLiteral("alter table %1 add constraint PK%1 primary key (%2)").arg(ATabela, ACampos));
    }
    void CriarIndice(const QString& ANome, const QString& ATabela, const QString& AOrdem,
                     const QStringList& ACampos) override {
        Indice(QString(), ANome, ATabela, AOrdem, ACampos);
    }
    void CriarIndiceUnico(const QString& ANome, const QString& ATabela, const QString& AOrdem,
                          const QStringList& ACampos, bool) override {
        Indice(QStringLiteral("unique "), ANome, ATabela, AOrdem, ACampos);
    }
    void CriarCONSTRAINTSUnico(const QString& ANome, const QString& ATabela, const QStringList& ACampos) override {
        Executar(QStringLiteral("alter table %1 add constraint %2 unique (%3)")
                     .arg(ATabela, ANome, ACampos.join(QStringLiteral(", "))));
    }
    // ACampos and ACamposRef arrive as ready column text, unlike the lists taken by the index
    // methods. The unnamed arguments have no effect here.
    void CriarCONSTRAINTS(const QString& ATabela, const QString& ANome, const QString& ACampos,
                          const QString& ATabelaRef, const QString& ACamposRef, TnCONSTRAINTAction AOnDelete,
                          TnCONSTRAINTAction AOnUpdate, bool, TnRecriarContraint, bool) override {
        Executar(QStringLiteral("alter table %1 add constraint %2 foreign key (%3) references %4 (%5)")
                     .arg(ATabela, ANome, ACampos, ATabelaRef, ACamposRef) +
                 Regra(QStringLiteral(" on delete "), AOnDelete) + Regra(QStringLiteral(" on update "), AOnUpdate));
    }
    void CriarVisao(const QString& ANome, const QString& AQuery, bool, const QString&) override {
        Executar(QStringLiteral("create view %1 as %2").arg(ANome, AQuery));
    }
    // A negative initial value leaves the server's.
    void CriarGENERATOR(const QString& ANome, Int64 AValorInicial) override {
        Executar(QStringLiteral("create sequence ") + ANome +
                 (AValorInicial >= 0 ? QStringLiteral(" start with %1").arg(AValorInicial) : QString()));
    }
    void CriarTRIGGER(const QString&, const QString&, TTipoEventoTrigger, TVincularComandos, const QString&,
                      bool) override {
        NaoFeito("CriarTRIGGER");
    }
    // These bool bodies need no return value because NaoFeito is [[noreturn]]; keep that attribute
    // if it is changed.
    bool ProcedureExiste(const QString&) override { NaoFeito("ProcedureExiste"); }
    bool CPIniciar(const QString&) override { NaoFeito("CPIniciar"); }
    void CPParamIn(const QString&, TFieldType, Integer, Integer) override { NaoFeito("CPParamIn"); }
    void CPParamOut(const QString&, TFieldType, Integer, Integer) override { NaoFeito("CPParamOut"); }
    void CPFinalizar(const QString&) override { NaoFeito("CPFinalizar"); }
    // A swallowed failure still leaves its statement in Comandos. Errors not derived from
    // Exception pass through whatever the flag says.
    void ExecutarSQL(const QString& ASQL, bool AIgnorarErros) override {
        try {
            Executar(ASQL);
        } catch (const Exception&) {
            if (!AIgnorarErros) {
                throw;
            }
        }
    }
    // The number is ignored in these three methods, so calls with different numbers act on the
    // same connection and are not independent transactions.
    void StartTransaction(Integer) override { FConexao.StartTransaction(); }
    void Commit(Integer) override { FConexao.Commit(); }
    void RollBack(Integer) override { FConexao.Rollback(); }
    void Reconectar(Integer, bool) override {
        FConexao.Close();
        FConexao.Open();
    }

    void DeletarCampo(const QString& ATabela, const QString& ACampo) override {
        Executar(QStringLiteral("alter table %1 drop %2").arg(ATabela, ACampo));
    }
    void DeletarCONSTRAINTS(const QString& ATabela, const QString& ANome) override {
        Executar(QStringLiteral("alter table %1 drop constraint %2").arg(ATabela, ANome));
    }
    void DeletarGENERATOR(const QString& ANome) override { Executar(QStringLiteral("drop sequence ") + ANome); }
    // The table is not needed, as "drop index" takes the index name alone on both servers.
    void DeletarIndice(const QString& ANome, const QString&) override { Executar(QStringLiteral("drop index ") + ANome); }
    // An empty ANome falls back to the name that CTFinalizar and CriarPRIMARYKEY give, so T yields
    // PKT. The prefix must stay the same in all three places.
    void DeletarPRIMARYKEY(const QString& ATabela, const QString& ANome) override {
        DeletarCONSTRAINTS(ATabela, ANome.isEmpty() ? QStringLiteral("PK") + ATabela : ANome);
    }
    void DeletarProcedure(const QString&) override { NaoFeito("DeletarProcedure"); }
    void DeletarTabela(const QString& ATabela) override { Executar(QStringLiteral("drop table ") + ATabela); }
    void DeletarTRIGGER(const QString&, const QString&) override { NaoFeito("DeletarTRIGGER"); }
    void DeletarVisao(const QString& AView) override { Executar(QStringLiteral("drop view ") + AView); }
    // Nulls are filled before the rule is set, since rows still holding null would break it.
    void MudarNotNullCampo(const QString& ATabela, const QString& ACampo, bool ATirar, const QVariant& AValorUpdateNull,
                           const QString&, TFieldType, Integer, Integer) override {
        if (ATirar) {
            Executar(QStringLiteral("alter table %1 alter %2 drop not null").arg(ATabela, ACampo));
            return;
        }
        const QString Update = QStringLiteral("update %1 set %2 = :VALOR where %2 is null").arg(ATabela, ACampo);
        // Logged by hand, because the bound parameter makes this statement go through ExecSQL and
        // not Executar. The log shows :VALOR, not the value.
        Comandos << Update;
        FConexao.ExecSQL(Update, {AValorUpdateNull});
        Executar(QStringLiteral("alter table %1 alter %2 set not null").arg(ATabela, ACampo));
    }
    // APosicao counts from 1 here, unlike in CriarCampo. Zero, a negative value or a connection
    // other than Firebird does nothing and logs nothing.
    void MudarPosicaoCampo(const QString& ATabela, const QString& ACampo, Integer APosicao) override {
        if (FTipoCon == TTipoCon::FireBird && APosicao > 0) {
            Executar(QStringLiteral("alter table %1 alter %2 position %3").arg(ATabela, ACampo).arg(APosicao));
        }
    }
    // Tipo takes its numbers by position, so AEscala serves as the length and APrescisao as the
    // scale.
    void MudarTipoCampo(const QString& ATabela, const QString& ACampo, TFieldType ATipo, Integer AEscala,
                        Integer APrescisao, bool AComTemp, const QString&) override {
        if (AComTemp) {
            NaoFeito("MudarTipoCampo com coluna temporária");
        }
        Executar(QStringLiteral("alter table %1 alter %2 type %3").arg(ATabela, ACampo, Tipo(ATipo, AEscala, APrescisao)));
    }

private:
    // Decimals come with their total digits.
    QString Tipo(TFieldType ATipo, Integer ATamanho, Integer AEscala) const {
        // TamanhoSQL adapts the length to the type and server first, and its result, not ATamanho
        // itself, goes to GetSQLType.
        const auto Escala = static_cast<SmallInt>(AEscala);
        return nUtilDB::GetSQLType(ATipo, nUtilDB::TamanhoSQL(ATipo, ATamanho, Escala, FTipoCon), Escala, FTipoCon);
    }
    void Indice(const QString& Unico, const QString& ANome, const QString& ATabela, const QString& AOrdem,
                const QStringList& ACampos) {
        // Text other than DESC, empty included, gives an ascending index.
        const bool Desc = AOrdem.trimmed().compare(QStringLiteral("DESC"), Qt::CaseInsensitive) == 0;
        // Firebird sets the direction for the whole index, PostgreSQL for each column. Descending
        // IX on T over A and B gives "create descending index IX on T (A, B)" here and "create
        // index IX on T (A desc, B desc)" below.
        if (FTipoCon == TTipoCon::FireBird) {
            Executar(QStringLiteral("create %1%2index %3 on %4 (%5)")
                         .arg(Unico, Desc ? QStringLiteral("descending ") : QString(), ANome, ATabela,
                              ACampos.join(QStringLiteral(", "))));
            return;
        }
        QStringList Colunas;
        for (const QString& C : ACampos) {
            Colunas << C + (Desc ? QStringLiteral(" desc") : QString());
        }
        Executar(QStringLiteral("create %1index %2 on %3 (%4)").arg(Unico, ANome, ATabela, Colunas.join(QStringLiteral(", "))));
    }
    // ncaNaoPassar yields an empty string, so the clause is left out and the server's default
    // applies, while ncaNOACTION is written out.
    static QString Regra(const QString& Quando, TnCONSTRAINTAction A) {
        switch (A) {
            case ncaNOACTION:
                return Quando + QStringLiteral("no action");
            case ncaCASCADE:
                return Quando + QStringLiteral("cascade");
            case ncaSET_DEFAULT:
                return Quando + QStringLiteral("set default");
            case ncaSET_NULL:
                return Quando + QStringLiteral("set null");
            case ncaNaoPassar:
                break;
        }
        return QString();
    }
    // If ExecuteDirect throws, the failed statement is the last entry in Comandos.
    void Executar(const QString& SQL) {
        Comandos << SQL;
        FConexao.ExecuteDirect(SQL);
    }
    [[noreturn]] static void NaoFeito(const char* Operacao) {
        throw EInvalidOperation(QStringLiteral("%1: não feito pelo módulo de DDL dos testes.").arg(QLatin1String(Operacao)));
    }

    TnSQLConnection& FConexao;
    TTipoCon FTipoCon;
    // FTabela and FColunas carry the table between CTIniciar and CTFinalizar. The latter does not
    // clear them; the next successful CTIniciar does.
    QString FTabela;
    QStringList FColunas;
};
