/*
 * Writes the records of a client dataset to a database table, by insert or update, one at a time.
 * GravarCDS checks the names, sorts the fields into insert, update and key lists, builds and
 * prepares the statements from the Texto functions, then walks the dataset. Parameters carry the
 * names of their columns, which is how builders, typing and assignment find each other. Each step
 * of the walk must either move the cursor, delete the record or repeat it on purpose, as the loop
 * ends only at Eof. TTransacaoGravar wraps the run when a transaction is asked for.
 */
#include "data/util/nUtilDB/GravarCDS.h"

#include <QStringList>
#include <memory>
#include <vector>

#include "core/nTipos.h"
#include "core/nUtil/Tempo.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/errors/nUtilException.h"
#include "data/util/nUtilDB/Catalogo.h"
#include "data/util/nUtilDB/Parametros.h"
#include "data/util/nUtilDB/Registros.h"
#include "platform/classes/StringList.h"
#include "platform/db/DBClient.h"
#include "platform/db/Fields.h"
#include "platform/db/Params.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Numbers.h"

namespace nUtilDB {

// Fields A and B of table T give "insert into T (A,B) values ( :A, :B)". The parameter names must
// equal the field names, since values are later assigned through ParamByName.
QString TextoInsertGravar(const QString& ATabela, const QStringList& ACampos) {
    return QStringLiteral("insert into ") + ATabela + QStringLiteral(" (") + ACampos.join(u',') +
           QStringLiteral(") values ( :") + ACampos.join(QStringLiteral(", :")) + u')';
}

namespace {

// Shared by the update and the existence test, so both look for a record by the same columns: "A =
// :A and B = :B".
QString CondicaoChaves(const QStringList& AChaves) {
    QStringList Termos;
    for (const QString& Chave : AChaves) {
        Termos << Chave + QStringLiteral(" = :") + Chave;
    }
    return Termos.join(QStringLiteral(" and "));
}

}  // namespace

QString TextoUpdateGravar(const QString& ATabela, const QStringList& ACampos, const QStringList& AChaves) {
    // Without keys the update would have no condition to limit it, and without fields nothing to
    // set, so no statement is given.
    if (ACampos.isEmpty() || AChaves.isEmpty()) {
        return QString();
    }
    QStringList Atribuicoes;
    for (const QString& Campo : ACampos) {
        Atribuicoes << Campo + QStringLiteral(" = :") + Campo;
    }
    return QStringLiteral("update ") + ATabela + QStringLiteral(" set ") + Atribuicoes.join(u',') +
           QStringLiteral(" where ") + CondicaoChaves(AChaves);
}

// Only whether a row comes back matters, so a constant is selected instead of columns. AChaves
// must not be empty, or the text would end in "where".
QString TextoTesteGravar(const QString& ATabela, const QStringList& AChaves) {
    return QStringLiteral("select 1 testevazio from ") + ATabela + QStringLiteral(" where ") +
           CondicaoChaves(AChaves);
}

namespace {

// One name serves the whole run, because each savepoint is released or rolled back to before the
// next insert sets its own.
const QString PontoSalvo = QStringLiteral("SAVEPOINT pontosalvo;");
const QString LiberarPontoSalvo = QStringLiteral("RELEASE pontosalvo;");
const QString VoltarPontoSalvo = QStringLiteral("ROLLBACK TO pontosalvo;");

// A field without a definition counts as an ordinary one.
bool EhAutomatico(TField* Campo) {
    const TnFieldDefinicao* Def = Definicao(Campo);
    return Def != nullptr && Def->AutoIncrementar();
}

std::unique_ptr<TnSQLDataSet> Comando(TnSQLConnection* Conexao, const QString& Texto) {
    auto C = std::make_unique<TnSQLDataSet>();
    C->SetSQLConnection(Conexao);
    C->SetCommandText(Texto);
    return C;
}

// Called before the statements are prepared. The types come from the client dataset's fields, so a
// null value still has a typed parameter.
void Tipar(TnSQLDataSet* Comando, const std::vector<TField*>& Campos) {
    for (TField* Campo : Campos) {
        Comando->ParamByName(Campo->FieldName())->SetDataType(Campo->DataType());
    }
}

// A null is marked as bound after Clear, so that it counts as a value given and not as a parameter
// left unset.
void Atribuir(TParam* Param, const QVariant& Valor, bool Nulo) {
    if (Nulo) {
        Param->Clear();
        Param->SetBound(true);
    } else {
        Param->SetValue(Valor);
    }
}

// The run's transaction: the module's nested one when the statements run on its connection,
// else one of the statement connection when none runs there.
class TTransacaoGravar {
public:
    TTransacaoGravar(TnSQLConnection* Conexao) : FConexao(Conexao) {}
    // At most one of the two flags is set. When another connection is already in a transaction
    // neither is, so Confirmar and Desfazer do nothing and the outcome stays with whoever started
    // it.
    void Iniciar() {
        TnDMConexao* DM = nDMConexao_U::nDMConexao;
        if (DM != nullptr && DM->nSQLConnection == FConexao) {
            DM->StartTransaction(1);
            FModulo = true;
        } else if (!FConexao->InTransaction()) {
            FConexao->StartTransaction();
            FPropria = true;
        }
    }
    // The flag is cleared before the commit. If the commit throws, the Desfazer that follows in
    // GravarCDS finds no flag and does not roll back a second time.
    void Confirmar() {
        if (FModulo) {
            FModulo = false;
            nDMConexao_U::nDMConexao->Commit(1);
        } else if (FPropria) {
            FPropria = false;
            FConexao->Commit();
        }
    }
    void Desfazer() {
        if (FModulo) {
            FModulo = false;
            nDMConexao_U::nDMConexao->RollBack(1);
        } else if (FPropria) {
            FPropria = false;
            FConexao->Rollback();
        }
    }

private:
    TnSQLConnection* FConexao;
    bool FModulo = false;
    bool FPropria = false;
};

// Copies the current record of Origem, so it must run before the cursor moves. The first failure
// creates the structure when Erros is still closed.
void AnexarErro(TClientDataSet* Erros, TnClientDataSet* Origem) {
    if (!Erros->Active()) {
        Erros->FieldDefs()->Assign(Origem->FieldDefs());
        for (Integer I = 0; I < Erros->FieldDefs()->Count(); ++I) {
            // A record may have failed just because a required value is missing; with the demand
            // kept, posting it here would fail as well.
            Erros->FieldDefs()->Items(I)->SetRequired(false);
        }
        Erros->CreateDataSet();
    }
    Erros->Append();
    // Fields are matched by position. An error dataset already open with fewer fields receives
    // only the leading ones.
    const Integer N = std::min(Erros->FieldCount(), Origem->FieldCount());
    for (Integer I = 0; I < N; ++I) {
        TField* De = Origem->Fields()->Fields(I);
        TField* Para = Erros->Fields()->Fields(I);
        if (De->IsNull()) {
            Para->Clear();
        } else {
            Para->SetValue(De->Value());
        }
    }
    Erros->Post();
}

}  // namespace

// Gives the sum of the rows affected by inserts and updates; records only removed from ACDS are
// not counted. A rollback reaches the connection alone: records that ARemover has already deleted
// from ACDS are not put back.
Integer GravarCDS(const QString& ATabela, TnClientDataSet* ACDS, bool AAtualizar, const QString& AChaves,
                  bool AInserir, bool ARemover, bool ATransacao, bool ATestarExistencia, InFraProgresso* AProg,
                  TStrings* AErros, TnSQLConnection* AConexao, TClientDataSet* ACDSErros, Integer ARegistroInicial,
                  const TnFiltroCampoGravar& AFiltroCampo, const TnValorCampoAutomatico& AValorAutomatico) {
    TnSQLConnection* Conexao = AConexao;
    if (Conexao == nullptr) {
        if (nDMConexao_U::nDMConexao == nullptr) {
            throw Exception(QStringLiteral("GravarCDS: não há conexão para gravar em ") + ATabela + u'.');
        }
        Conexao = nDMConexao_U::nDMConexao->nSQLConnection;
    }
    // Names reach the statements as written: each must be a name of the kind.
    const TTipoCon Tipo = Conexao->TipoCon();
    ValidarNomeObjetoSQL(ATabela, Tipo, QStringLiteral("Nome de tabela inválido: "), 3);
    if (AProg != nullptr) {
        AProg->SetTextoParcial(QStringLiteral("Configurar..."));
    }

    // Whole names of the ", "-separated list, any letter case; each one a field taking part, so
    // that the key condition holds every key column.
    QStringList NomesChave;
    for (const QString& Nome : AChaves.split(u',', Qt::SkipEmptyParts)) {
        const QString Chave = Nome.trimmed();
        if (Chave.isEmpty()) {
            continue;
        }
        TField* Campo = ACDS->FindField(Chave);
        if (Campo == nullptr || Campo->Tag() != 0) {
            throw Exception(QStringLiteral("Campo chave não encontrado: ") + Chave);
        }
        // Upper case serves the comparison with the field names below; the statements use the
        // spelling of the dataset's own fields.
        NomesChave << Chave.toUpper();
    }
    std::vector<TField*> CamposInsert, CamposUpdate, CamposChave;
    QStringList NomesInsert, NomesUpdate, NomesChaveFonte;
    for (Integer I = 0; I < ACDS->FieldCount(); ++I) {
        TField* Campo = ACDS->Fields()->Fields(I);
        // A Tag other than zero takes the field out of all the lists.
        if (Campo->Tag() != 0) {
            continue;
        }
        ValidarNomeObjetoSQL(Campo->FieldName(), Tipo, QStringLiteral("Nome de coluna inválido: "));
        // The filter is asked separately for insert (true) and update (false). Key fields skip the
        // second question, as they go to the condition. Automatic fields stay out of the update,
        // so a stored number is not overwritten. With key ID and field NOME, the insert takes both
        // and the update is "set NOME = :NOME where ID = :ID".
        if (!AFiltroCampo || AFiltroCampo(Campo, true)) {
            CamposInsert.push_back(Campo);
            NomesInsert << Campo->FieldName();
        }
        if (NomesChave.contains(Campo->FieldName().toUpper())) {
            CamposChave.push_back(Campo);
            NomesChaveFonte << Campo->FieldName();
        } else if ((!AFiltroCampo || AFiltroCampo(Campo, false)) && !EhAutomatico(Campo)) {
            CamposUpdate.push_back(Campo);
            NomesUpdate << Campo->FieldName();
        }
    }

    std::unique_ptr<TnSQLDataSet> Insert = Comando(Conexao, TextoInsertGravar(ATabela, NomesInsert));
    std::unique_ptr<TnSQLDataSet> Update;
    std::unique_ptr<TnSQLDataSet> Teste;
    // Update stays null when there is no key or nothing to set; the walk tests for it before use.
    if (!CamposChave.empty() && !CamposUpdate.empty()) {
        Update = Comando(Conexao, TextoUpdateGravar(ATabela, NomesUpdate, NomesChaveFonte));
    }
    // Without this statement no record counts as existing: each one is inserted when AInserir is
    // set, else it goes to the update.
    if (!CamposChave.empty() && ATestarExistencia) {
        Teste = Comando(Conexao, TextoTesteGravar(ATabela, NomesChaveFonte));
    }
    Tipar(Insert.get(), CamposInsert);
    if (Update) {
        Tipar(Update.get(), CamposUpdate);
        Tipar(Update.get(), CamposChave);
    }
    if (Teste) {
        Tipar(Teste.get(), CamposChave);
    }
    for (TnSQLDataSet* C : {Insert.get(), Update.get(), Teste.get()}) {
        if (C != nullptr) {
            C->SetPrepared(true);
        }
    }

    // The savepoints follow the statement connection's own kind.
    if (!Conexao->Connected()) {
        Conexao->Open();
    }
    // In PostgreSQL a failed statement blocks the rest of its transaction until a rollback. A
    // savepoint before each insert lets one record fail while the earlier ones are kept; it needs
    // an open transaction, hence the test of ATransacao.
    const bool PontosSalvos = ATransacao && Conexao->TipoCon() == TTipoCon::PostgreSQL;
    Integer Gravados = 0;
    Integer GravadosUltimoRelato = 0;
    TnTempo Tempo;
    if (AProg != nullptr) {
        AProg->ConfigurarProgressoParcial(ACDS, QStringLiteral("Importando..."));
        AProg->SetProgressoParcial(0);
        nUtil::IniciarTempo(Tempo);
    }
    // Record numbers start at 1, so 0 and 1 both mean the whole dataset; 5 starts at the fifth
    // record.
    const Integer Inicio = ARegistroInicial > 1 ? ARegistroInicial : 0;

    auto LogarFalha = [&](const QString& Mensagem, const char* Caminho, TnSQLDataSet* C) {
        nUtil::LogarArquivoThread(Mensagem + QStringLiteral(" no GravarCDS(") + ATabela + QStringLiteral("...) ") +
                                      QLatin1String(Caminho) + u' ' + ParamsFDParaTexto(C->Params()),
                                  Gravados, ATabela);
    };
    // Deleting already brings the next record under the cursor, so a Next as well would skip one.
    // A statement that affected no row leaves its record in ACDS even with ARemover.
    auto Avancar = [&](Integer Afetados) {
        if (ARemover && Afetados > 0) {
            ACDS->Delete();
        } else {
            ACDS->Next();
        }
    };

    TTransacaoGravar Transacao(Conexao);
    if (ATransacao) {
        Transacao.Iniciar();
    }
    try {
        ACDS->First();
        if (Inicio > 1) {
            ACDS->SetRecNo(Inicio);
            if (AProg != nullptr) {
                AProg->SetProgressoParcial(Inicio);
            }
        }
        // Counts the key violations of the current record; every path that leaves the record after
        // a failed or finished insert sets it back to 0.
        Integer Tentativas = 0;
        while (!ACDS->Eof()) {
            if (AProg != nullptr) {
                const Int64 Decorrido = nUtil::PararTempo(Tempo);
                // The elapsed time is in microseconds, so the text is renewed about once a second.
                // The rate is rounded in tenths: 251 rows in 2000000 give 125.5, kept as 1255 and
                // shown as 125.5 with the user's separator.
                if (Decorrido > 1000000) {
                    const Integer Taxa =
                        Gravados == 0 ? 0
                                      : Integer(rtl::Round(double(Gravados - GravadosUltimoRelato) /
                                                           (double(Decorrido) / 1000000.0) * 10.0));
                    nUtil::IniciarTempo(Tempo);
                    GravadosUltimoRelato = Gravados;
                    AProg->IncProgressoParcial(QStringLiteral("Importando... ") + QString::number(Gravados + Inicio) +
                                                   QStringLiteral(" a ") +
                                                   rtl::FormatFloat(QStringLiteral("0.0"), Taxa / 10.0) +
                                                   QStringLiteral(" reg/seg"),
                                               0);
                } else {
                    AProg->IncProgressoParcial(0);
                }
            }

            bool Existe = false;
            if (Teste) {
                for (TField* Campo : CamposChave) {
                    Atribuir(Teste->ParamByName(Campo->FieldName()), Campo->Value(), Campo->IsNull());
                }
                Teste->Open();
                Existe = !Teste->IsEmpty();
                Teste->Close();
            }

            if (!Existe && AInserir) {
                // True only while there is a savepoint to return to. Values are assigned before it
                // is set, so an error from the value provider rolls nothing back.
                bool PontoFeito = false;
                try {
                    for (TField* Campo : CamposInsert) {
                        TParam* Param = Insert->ParamByName(Campo->FieldName());
                        // The value in ACDS is ignored for automatic fields: the provider is asked
                        // on every attempt, and without one the parameter goes as null.
                        if (EhAutomatico(Campo)) {
                            QVariant Valor = rtl::Null();
                            if (AValorAutomatico) {
                                AValorAutomatico(Valor, Campo);
                            }
                            Atribuir(Param, Valor, rtl::VarIsNull(Valor) || rtl::VarIsClear(Valor));
                        } else {
                            Atribuir(Param, Campo->Value(), Campo->IsNull());
                        }
                    }
                    if (PontosSalvos) {
                        Conexao->ExecuteDirect(PontoSalvo);
                        PontoFeito = true;
                    }
                    const Integer Afetados = Insert->ExecSQL();
                    if (PontosSalvos) {
                        PontoFeito = false;
                        Conexao->ExecuteDirect(LiberarPontoSalvo);
                    }
                    Gravados += Afetados;
                    Tentativas = 0;
                    Avancar(Afetados);
                } catch (const Exception& E) {
                    // Must come before any other handling, since the transaction accepts further
                    // statements only after it returns to the savepoint.
                    if (PontoFeito) {
                        Conexao->ExecuteDirect(VoltarPontoSalvo);
                    }
                    auto LinhaErro = [&] {
                        AErros->Add(E.Message() + QStringLiteral("| CDS: ") + ACDS->Name() + QStringLiteral("| Registro ") +
                                    QString::number(ACDS->RecNo()) + u'/' + QString::number(ACDS->RecordCount()) +
                                    QStringLiteral("| Chave: ") +
                                    (ACDS->FieldCount() > 1 ? ACDS->Fields()->Fields(1)->AsString() : QString()));
                    };
                    // The receivers are tried in order: the error dataset, the error list, then,
                    // with ARemover, the log alone. With none of them the exception ends the run.
                    if (ACDSErros != nullptr) {
                        AnexarErro(ACDSErros, ACDS);
                        LogarFalha(E.Message(), "insert", Insert.get());
                        Tentativas = 0;
                        ACDS->Next();
                    } else if (AErros != nullptr) {
                        if (nUtilException::PegarTipoErroExcecao(E) != neKeyViolation) {
                            LinhaErro();
                            Tentativas = 0;
                            // The cursor does not move here, so the loop takes the same record
                            // again. With a limit of 3, the first two violations repeat it and the
                            // third adds an error line and moves on. Without a provider a key
                            // violation is passed over with no line.
                            ACDS->Next();
                        } else if (AValorAutomatico && ++Tentativas < MaxTentativasChave) {
                            // The same record again, with the provider's next value.
                        } else {
                            if (Tentativas >= MaxTentativasChave) {
                                LinhaErro();
                            }
                            Tentativas = 0;
                            ACDS->Next();
                        }
                    } else if (ARemover) {
                        // The failed record is logged and stays in ACDS, so what remains after the
                        // run shows what was not written.
                        LogarFalha(E.Message(), "insert", Insert.get());
                        ACDS->Next();
                    } else {
                        throw;
                    }
                }
            } else if (AAtualizar && Update) {
                try {
                    for (TField* Campo : CamposUpdate) {
                        Atribuir(Update->ParamByName(Campo->FieldName()), Campo->Value(), Campo->IsNull());
                    }
                    // Key and update fields never overlap, so each parameter of the statement is
                    // set once.
                    for (TField* Campo : CamposChave) {
                        Atribuir(Update->ParamByName(Campo->FieldName()), Campo->Value(), Campo->IsNull());
                    }
                    const Integer Afetados = Update->ExecSQL();
                    Gravados += Afetados;
                    Avancar(Afetados);
                } catch (const Exception& E) {
                    // AErros is not consulted for updates: without ACDSErros or ARemover the
                    // exception leaves the loop.
                    if (ACDSErros != nullptr) {
                        AnexarErro(ACDSErros, ACDS);
                        LogarFalha(E.Message(), "update", Update.get());
                        ACDS->Next();
                    } else if (ARemover) {
                        LogarFalha(E.Message(), "update", Update.get());
                        ACDS->Next();
                    } else {
                        throw;
                    }
                }
            } else if (ARemover) {
                // Neither statement applies to this record, as when it exists and updating is off;
                // with ARemover it is taken out as done.
                ACDS->Delete();
            } else {
                ACDS->Next();
            }
        }
        // Inside the try, so an error while committing takes the same way out as one from the
        // walk.
        if (ATransacao) {
            Transacao.Confirmar();
        }
    } catch (...) {
        if (ATransacao) {
            Transacao.Desfazer();
        }
        throw;
    }
    return Gravados;
}

}  // namespace nUtilDB
