#pragma once
// The tables of the record-form tests on a database of their own (embedded Firebird or a
// PostgreSQL schema): CLIENTE (key CODIGO as PK_CLIENTE, a unique index on CPF, a blob) and
// PEDIDO (a foreign key to CLIENTE), with the table module over CLIENTE.
#include <QStringList>
#include <memory>

#include "data/connection/nSQLDataSet_U.h"
#include "data/nDataInicializacao.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "platform/db/Fields.h"
#include "platform/db/FDQuery.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "tests/data/ModuloConexaoTeste.h"

namespace cadastroteste {

inline QStringList Tabelas(bool PostgreSQL) {
    const QString Blob = PostgreSQL ? QStringLiteral("bytea") : QStringLiteral("blob sub_type 0");
    return {
        QStringLiteral("create table {s}CLIENTE (CODIGO integer not null, NOME varchar(30), CPF varchar(14), "
                       "UF varchar(2), ATIVO smallint, FOTO %1, constraint PK_CLIENTE primary key (CODIGO))")
            .arg(Blob),
        QStringLiteral("create unique index UX_CLIENTE_CPF on {s}CLIENTE (CPF)"),
        QStringLiteral("insert into {s}CLIENTE (CODIGO, NOME, CPF, UF, ATIVO) values (1, 'Ana', '111', 'SP', 1)"),
        QStringLiteral("insert into {s}CLIENTE (CODIGO, NOME, CPF, UF, ATIVO) values (2, 'Bia', '222', 'SP', 0)"),
        QStringLiteral("insert into {s}CLIENTE (CODIGO, NOME, CPF, UF, ATIVO) values (3, 'Caio', '333', 'RJ', 1)"),
        QStringLiteral("create table {s}PEDIDO (NUMERO integer not null primary key, CLIENTE integer not null, "
                       "constraint FK_PEDIDO_CLIENTE foreign key (CLIENTE) references {s}CLIENTE (CODIGO))"),
        QStringLiteral("insert into {s}PEDIDO values (10, 1)"),
        QStringLiteral("create sequence {s}SEQ_CLIENTE start with 100"),
    };
}

// The command text of the module (set before a module is made).
inline QString SQLCliente;

class TdmCadCliente : public TnDMClientDataSet {
    TARNEX_CLASS(TdmCadCliente, TnDMClientDataSet)
public:
    explicit TdmCadCliente(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        nSQLDataSet->SetCommandText(SQLCliente);
        nClientDataSet->Caption = QStringLiteral("Clientes");
    }
    static TnTipoObjeto PegarTipoObjeto() { return ntoCadastro; }
    QString ChavePrimaria() const override { return QStringLiteral("CODIGO"); }
};

// The module over PEDIDO.
class TdmCadPedido : public TnDMClientDataSet {
    TARNEX_CLASS(TdmCadPedido, TnDMClientDataSet)
public:
    explicit TdmCadPedido(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        nSQLDataSet->SetCommandText(SQLPedido);
        nClientDataSet->Caption = QStringLiteral("Pedidos");
    }
    static TnTipoObjeto PegarTipoObjeto() { return ntoCadastro; }
    QString ChavePrimaria() const override { return QStringLiteral("NUMERO"); }
    static inline QString SQLPedido;
};

// A connection module on the tables, the SQL helper module and its connection open.
class TBanco {
public:
    explicit TBanco(bool PostgreSQL) : Banco(PostgreSQL, Tabelas(PostgreSQL)) {
        nData::Inicializar();
        nDataModules::Inicializar();
        SQLCliente = Banco.Texto(QStringLiteral("select * from {s}CLIENTE order by CODIGO"));
        TdmCadPedido::SQLPedido = Banco.Texto(QStringLiteral("select * from {s}PEDIDO order by NUMERO"));
        // On PostgreSQL the sequences are looked for in the schema.
        Banco.AbrirNoEsquema();
        SQL = std::make_unique<TnDMSQLDataSet>();
        nDMSQLDataSet_U::nDMSQLDataSet = SQL.get();
    }
    ~TBanco() {
        nDMSQLDataSet_U::nDMSQLDataSet = nullptr;
        SQL.reset();
    }
    // A statement of its own connection ("{s}" allowed): what another user does meanwhile.
    void Executar(const QString& Comando) const {
        TFDConnection C;
        Banco.Configurar(C);
        C.ExecSQL(Banco.Texto(Comando));
    }
    // A value of a row of CLIENTE as the database has it ("" for none or null).
    QString Valor(const QString& Campo, Integer Codigo) const {
        TFDConnection C;
        Banco.Configurar(C);
        TFDQuery Q;
        Q.SetConnection(&C);
        Q.SQL()->SetText(Banco.Texto(QStringLiteral("select %1 from {s}CLIENTE where CODIGO = %2").arg(Campo).arg(Codigo)));
        Q.Open();
        return Q.Eof() ? QString() : Q.Fields()->Fields(0)->AsString();
    }
    moduloteste::TBancoModulo Banco;
    std::unique_ptr<TnDMSQLDataSet> SQL;
};

}  // namespace cadastroteste
