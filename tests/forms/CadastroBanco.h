#pragma once
// The tables of the record-form tests on a database of their own (embedded Firebird or a
// PostgreSQL schema): CLIENTE (key CODIGO as PK_CLIENTE, a unique index on CPF, a blob) and
// PEDIDO (a foreign key to CLIENTE), with the table module over CLIENTE.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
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
#include "ui/nActionList_U.h"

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

// The action "actCliente" of the list, with the full right: what opens the record forms.
inline void PrepararAcao(TnActionList& Lista, TnAction& Acao) {
    Lista.OnPegarDireito = [](TObject*, TnAction*, Word& ADireito) { ADireito = nActionList_U::DireitoTotal; };
    Acao.SetName(QStringLiteral("actCliente"));
    Acao.SetActionList(&Lista);
    Acao.SetControlaDireito(true);
}

enum class TTipoBanco { FirebirdEmbutido, FirebirdServidor, PostgreSQL };

// For INSTANTIATE_TEST_SUITE_P.
inline std::string NomeTipo(const ::testing::TestParamInfo<TTipoBanco>& Info) {
    switch (Info.param) {
        case TTipoBanco::FirebirdEmbutido:
            return "FirebirdEmbutido";
        case TTipoBanco::FirebirdServidor:
            return "FirebirdServidor";
        case TTipoBanco::PostgreSQL:
            return "PostgreSQL";
    }
    return "?";
}

// A connection module on the tables, the SQL helper module and its connection open. On the
// Firebird server the database is a file of the server's folder, reached through its port.
class TBanco {
public:
    explicit TBanco(TTipoBanco ATipo)
        : Tipo(ATipo),
          Banco(ATipo == TTipoBanco::PostgreSQL,
                ATipo == TTipoBanco::FirebirdServidor ? QStringList() : Tabelas(ATipo == TTipoBanco::PostgreSQL)) {
        nData::Inicializar();
        nDataModules::Inicializar();
        SQLCliente = Banco.Texto(QStringLiteral("select * from {s}CLIENTE order by CODIGO"));
        TdmCadPedido::SQLPedido = Banco.Texto(QStringLiteral("select * from {s}PEDIDO order by NUMERO"));
        if (Tipo == TTipoBanco::FirebirdServidor) {
            static int Sequencia = 0;
            FArquivoServidor = testutil::RequireEnv("TARNEX_TEST_FB_SERVER_DIR") +
                               QStringLiteral("/cadastro_%1_%2.fdb").arg(getpid()).arg(++Sequencia);
            QStringList Comandos;
            for (const QString& C : Tabelas(false)) {
                Comandos << Banco.Texto(C);
            }
            // Made in the built-in character set: the server has no other.
            QFile::remove(FArquivoServidor);
            auto Criar = dbdriver::Connect({{QStringLiteral("DriverID"), QStringLiteral("FB")},
                                            {QStringLiteral("Database"), FArquivoServidor},
                                            {QStringLiteral("User_Name"), QStringLiteral("SYSDBA")},
                                            {QStringLiteral("CharacterSet"), QStringLiteral("UTF8")},
                                            {QStringLiteral("CreateDatabase"), QStringLiteral("True")}});
            for (const QString& C : Comandos) {
                Criar->ExecuteDirect(C, nullptr);
            }
            Criar.reset();
            ConfigurarServidor(*Banco.DM->nSQLConnection);
        }
        // On PostgreSQL the sequences are looked for in the schema.
        Banco.AbrirNoEsquema();
        SQL = std::make_unique<TnDMSQLDataSet>();
        nDMSQLDataSet_U::nDMSQLDataSet = SQL.get();
    }
    explicit TBanco(bool PostgreSQL) : TBanco(PostgreSQL ? TTipoBanco::PostgreSQL : TTipoBanco::FirebirdEmbutido) {}
    ~TBanco() {
        nDMSQLDataSet_U::nDMSQLDataSet = nullptr;
        SQL.reset();
        if (!FArquivoServidor.isEmpty()) {
            Banco.DM->nSQLConnection->Close();
            QFile::remove(FArquivoServidor);
        }
    }
    // Another connection to the database.
    void Configurar(TFDConnection& C) const {
        if (Tipo == TTipoBanco::FirebirdServidor) {
            ConfigurarServidor(C);
        } else {
            Banco.Configurar(C);
        }
    }
    // A statement of its own connection ("{s}" allowed): what another user does meanwhile.
    void Executar(const QString& Comando) const {
        TFDConnection C;
        Configurar(C);
        C.ExecSQL(Banco.Texto(Comando));
    }
    // A value of a row of CLIENTE as the database has it ("" for none or null).
    QString Valor(const QString& Campo, Integer Codigo) const {
        TFDConnection C;
        Configurar(C);
        TFDQuery Q;
        Q.SetConnection(&C);
        Q.SQL()->SetText(Banco.Texto(QStringLiteral("select %1 from {s}CLIENTE where CODIGO = %2").arg(Campo).arg(Codigo)));
        Q.Open();
        return Q.Eof() ? QString() : Q.Fields()->Fields(0)->AsString();
    }
    // The rows of a table ("{s}" allowed).
    Integer Contar(const QString& Tabela) const {
        TFDConnection C;
        Configurar(C);
        return bancoteste::Contar(C, Banco.Texto(Tabela));
    }
    TTipoBanco Tipo;
    moduloteste::TBancoModulo Banco;
    std::unique_ptr<TnDMSQLDataSet> SQL;

private:
    void ConfigurarServidor(TFDConnection& C) const {
        C.SetDriverName(QStringLiteral("FB"));
        C.Params()->SetValue(QStringLiteral("Database"),
                             testutil::RequireEnv("TARNEX_TEST_FB_SERVER") + u':' + FArquivoServidor);
        C.Params()->SetValue(QStringLiteral("User_Name"), testutil::RequireEnv("TARNEX_TEST_FB_USER"));
        C.Params()->SetValue(QStringLiteral("Password"), testutil::RequireEnv("TARNEX_TEST_FB_PASSWORD"));
        // The test server has no character-set library: its built-in one.
        C.Params()->SetValue(QStringLiteral("CharacterSet"), QStringLiteral("UTF8"));
    }
    QString FArquivoServidor;
};

}  // namespace cadastroteste
