/*
 * Turns loaded structure datasets into calls on the conversion module that create the objects they
 * describe. One run goes through the kinds in a fixed order; each step looks up its columns, then
 * visits one named object or every row and gathers the rows that make up one object. The creating
 * calls run under a guard that adds the object's name to an error and either rethrows it or hands
 * it to the caller's handler. The steps share the datasets with their cursors, ranges and indexes,
 * so a step sets the order it depends on or relies on the one the dataset came with.
 */
#include "data/structure/nCriarEstruturas.h"

#include <QStringList>
#include <optional>

#include "core/nUtilConfig.h"
#include "data/commands/nUtilSequence.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/util/nUtilDB/Registros.h"
#include "data/util/nUtilDB/TiposSQL.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

namespace nUtilDB {

namespace {

// The conversion module behind a component.
InDMConvBase* Conversao(TComponent* AConversao) {
    // A dynamic_cast of nil gives nil, so a missing component and one of the wrong class both end
    // in the exception below, and callers can use the result unchecked.
    auto* Conv = dynamic_cast<InDMConvBase*>(AConversao);
    if (Conv == nullptr) {
        throw EInvalidCast(QStringLiteral("Conversão de classe inválida: %1 não é TnDMConvBase")
                               .arg(AConversao == nullptr ? QStringLiteral("nil") : AConversao->ClassName()));
    }
    return Conv;
}

// The dataset's index set to Campos (names as the dataset spells them) when it is another one.
void Ordenar(TnClientDataSet* D, const QStringList& Campos) {
    QStringList Nomes;
    for (const QString& C : Campos) {
        Nomes << D->FieldByName(C)->FieldName();
    }
    const QString Indice = Nomes.join(u';');
    // The index is set only when it differs, ignoring case, so a dataset already in the wanted
    // order is left alone.
    if (D->IndexFieldNames().compare(Indice, Qt::CaseInsensitive) != 0) {
        D->SetIndexFieldNames(Indice);
    }
}

// A column read by position, found once by name; -1 for an optional column that is missing.
int Posicao(TnClientDataSet* D, const QString& Nome) {
    // The result of FieldByName is used unchecked, so this is for columns the step cannot do
    // without; PosicaoOpcional is for the others.
    return D->FieldByName(Nome)->Index();
}
int PosicaoOpcional(TnClientDataSet* D, const QString& Nome) {
    const TField* F = D->FindField(Nome);
    return F == nullptr ? -1 : F->Index();
}

TField* Campo(TnClientDataSet* D, int P) {
    return D->Fields()->Fields(P);
}
// Names and codes without the blanks that pad catalog texts.
QString Texto(TnClientDataSet* D, int P) {
    return rtl::TrimRight(Campo(D, P)->AsString());
}
// A key as the dataset holds it, for ranges over its sibling datasets.
QVariant Valor(TnClientDataSet* D, int P) {
    // Untrimmed on purpose: a range or key search compares with the stored value, so a padded key
    // cut by Texto might not match its own rows.
    return Campo(D, P)->Value();
}
// Sources as they are.
QString Bruto(TnClientDataSet* D, int P) {
    return Campo(D, P)->AsString();
}
Integer Inteiro(TnClientDataSet* D, int P) {
    const TField* F = Campo(D, P);
    // A null flag or number counts as 0, so a column whose NULO is null is created as nullable.
    return F->IsNull() ? 0 : F->AsInteger();
}

// The positions of a catalog type: TIPO, TAM, ESC, PRE, S_TIPO.
struct TColunasTipo {
    // The constructor looks the positions up once per dataset; an object of this type therefore
    // only fits the dataset it was built from.
    int Tipo, Tam, Esc, Pre, STipo;
    explicit TColunasTipo(TnClientDataSet* D)
        : Tipo(Posicao(D, QStringLiteral("TIPO"))),
          Tam(Posicao(D, QStringLiteral("TAM"))),
          Esc(Posicao(D, QStringLiteral("ESC"))),
          Pre(Posicao(D, QStringLiteral("PRE"))),
          STipo(Posicao(D, QStringLiteral("S_TIPO"))) {}
    // The conversion module takes a decimal's precision as its size.
    void Ler(TnClientDataSet* D, TTipoCon ATipoCon, TFieldType& T, SmallInt& Tamanho, SmallInt& Escala) const {
        // Catalog texts go in and field type, size and scale come out; the next step needs all
        // three results, so it has to follow this call.
        GetSQLType(Texto(D, Tipo), Texto(D, Tam), Texto(D, Esc), Texto(D, Pre), Texto(D, STipo), ATipoCon, T, Tamanho,
                   Escala);
        Tamanho = static_cast<SmallInt>(PrecisaoLida(T, Tamanho, Escala, ATipoCon));
    }
};

// The object named (found on the current index), or every row in turn.
template <class F>
void Percorrer(TnClientDataSet* D, const QVariantList& Chave, F&& Criar) {
    // With a key, Criar runs at most once and a name that is not found is passed over silently.
    // Without one, the loop steps on from wherever Criar leaves the cursor, so a callback that
    // uses up several rows must stop on the last of them, or the same object is created again from
    // its next row.
    if (!Chave.isEmpty()) {
        if (nEstruturas::LocalizarChave(D, Chave)) {
            Criar();
        }
        return;
    }
    for (D->First(); !D->Eof(); D->Next()) {
        Criar();
    }
}
QVariantList ChaveDe(const QString& Nome) {
    // An empty name becomes an empty key, which Percorrer reads as "every row".
    return Nome.isEmpty() ? QVariantList{} : QVariantList{Nome};
}

// Rows of the current row's group (the range on Chave from the current position's save point):
// each one given to Ler; the position is restored. The number of rows.
template <class F>
int Grupo(TnClientDataSet* D, const QVariant& Chave, F&& Ler) {
    D->SetSavePoint();
    // The range has a single value, so the dataset's current index must start with the column
    // Chave comes from; the remaining index columns set the order in which Ler sees the rows.
    D->SetRange({Chave}, {Chave});
    int N = 0;
    for (D->First(); !D->Eof(); D->Next()) {
        Ler();
        ++N;
    }
    // The range is lifted before the position is restored, so the caller's cursor is back among
    // all rows. It stands on the row it had before, not on the group's last one; callers that loop
    // add MoveBy(N - 1).
    D->CancelRange();
    D->RestoreSavePoint();
    return N;
}

// The following rows while Mesmo holds for them, each given to Ler; the cursor stays on the last.
template <class M, class F>
void Seguintes(TnClientDataSet* D, M&& Mesmo, F&& Ler) {
    // The loop overshoots by one row or hits the end, so the position is restored and moved by the
    // matches counted. With a view stored in rows 1 to 3, rows 2 and 3 match, N is 2 and the
    // cursor goes from row 1 to row 3; the caller's Next then reaches row 4. Matching rows must be
    // adjacent in the current order.
    int N = 0;
    D->SetSavePoint();
    for (D->Next(); !D->Eof() && Mesmo(); D->Next()) {
        Ler();
        ++N;
    }
    D->RestoreSavePoint();
    D->MoveBy(N);
}

// One creation run over one set of datasets. It keeps references to the structures, names and
// error handler it is given, so these must outlive it.
class TCriacao {
public:
    TCriacao(const TnEstruturas& E, TComponent* AConversao, TTipoCon ATipoCon, TnPegarEstruturas ATipos,
             const TnNomesEstrutura& ANomes, const TnErroCriacao& AErro)
        : FE(E), FConv(Conversao(AConversao)), FTipoCon(ATipoCon), FTipos(ATipos), FNomes(ANomes), FErro(AErro) {}

    // The order follows what objects refer to: columns, keys and indexes need their table, a
    // foreign key needs both of its tables, and a trigger needs the table it is attached to.
    // Moving a step up can make its statements name objects that have not been created yet.
    void Executar() {
        Tabelas();
        Campos();
        ChavesPrimarias();
        Indices();
        ChavesEstrangeiras();
        Procedures();
        Visoes();
        Sequencias();
        Gatilhos();
    }

private:
    // Every step marked "all" runs for the empty selection; each runs when its kind is selected.
    bool Roda(TnPegarEstrutura Tipo, bool Todos) const {
        // With an empty selection the steps that pass true run; Campos and ChavesPrimarias pass
        // false, because Tabelas already creates columns and primary key with the table. With a
        // selection of just npeIndice, only Indices runs.
        return FTipos.Empty() ? Todos : FTipos.Contains(Tipo);
    }

    template <class F>
    void Guardar(const QString& Prefixo, F&& Criar) {
        // With a handler set, the error is reported and the run goes on with the next object;
        // without one, the first error ends the run.
        try {
            Criar();
        } catch (Exception& E) {
            const QString Texto = Prefixo + QStringLiteral("\r\n") + E.Message();
            if (!FErro) {
                E.SetMessage(Texto);
                // A bare throw passes on the caught object itself, so its class is kept along with
                // the new message.
                throw;
            }
            FErro(Texto);
        } catch (const std::exception& E) {
            const QString Texto = Prefixo + QStringLiteral("\r\n") + QString::fromUtf8(E.what());
            if (!FErro) {
                // Errors from outside the Exception family are turned into one, so callers get the
                // prefixed text in the same form.
                throw Exception(Texto);
            }
            FErro(Texto);
        }
    }

    // The key columns of a table, ", "-separated ("~" for none), and the number of key rows.
    QString ListaChave(const QVariant& Tabela, int& Linhas) {
        // Depends on the key dataset's own index starting with the table column, since no order is
        // set here. Two rows A and B give "A, B" and Linhas 2; a table without a key gives "~" and
        // 0.
        TnClientDataSet* PK = FE[npeTabelaChavePrimaria];
        const int Fld = Posicao(PK, QStringLiteral("FLD"));
        QStringList Campos;
        Linhas = Grupo(PK, Tabela, [&] { Campos << Texto(PK, Fld); });
        return Campos.isEmpty() ? QStringLiteral("~") : Campos.join(QStringLiteral(", "));
    }

    void Tabelas() {
        TnClientDataSet* T = FE[npeTabela];
        TnClientDataSet* F = FE[npeTabelaCampo];
        TnClientDataSet* PK = FE[npeTabelaChavePrimaria];
        // The key dataset is required as well, because the primary key is part of what CTFinalizar
        // receives.
        if (!Roda(npeTabela, true) || T == nullptr || F == nullptr || PK == nullptr) {
            return;
        }
        const int Tab = Posicao(T, QStringLiteral("TAB_KEY"));
        // The table column comes first so a range can pick out one table, then the position, so
        // the columns are passed in their stored order.
        Ordenar(F, {QStringLiteral("TAB_KEY"), QStringLiteral("POS")});
        const int Fld = Posicao(F, QStringLiteral("FLD_KEY"));
        const int Nulo = Posicao(F, QStringLiteral("NULO"));
        const TColunasTipo Tipo(F);
        Posicao(PK, QStringLiteral("TAB_KEY"));
        Percorrer(T, ChaveDe(FNomes[npeTabela]), [&] {
            const QString Tabela = Texto(T, Tab);
            // An existing table is left as it is: its columns and key are not compared or
            // completed here.
            if (!FConv->CTIniciar(Tabela)) {
                return;
            }
            const QVariant Chave = Valor(T, Tab);
            F->SetRange({Chave}, {Chave});
            for (F->First(); !F->Eof(); F->Next()) {
                TFieldType Tp;
                SmallInt Tamanho, Escala;
                Tipo.Ler(F, FTipoCon, Tp, Tamanho, Escala);
                FConv->CTCampo(Texto(F, Fld), Tp, Tamanho, Escala, Inteiro(F, Nulo) == 1, QString());
            }
            // Lifted before the next table and the later steps, which expect to see every column
            // row.
            F->CancelRange();
            int Linhas = 0;
            const QString Lista = ListaChave(Chave, Linhas);
            Guardar(QStringLiteral("CTIniciar(") + Tabela + u')', [&] { FConv->CTFinalizar(Lista); });
        });
    }

    void Campos() {
        TnClientDataSet* F = FE[npeTabelaCampo];
        // Skipped for an empty selection; adding columns to existing tables has to be asked for by
        // selecting this kind.
        if (!Roda(npeTabelaCampo, false) || F == nullptr) {
            return;
        }
        const int Tab = Posicao(F, QStringLiteral("TAB_KEY"));
        const int Fld = Posicao(F, QStringLiteral("FLD_KEY"));
        const int Nulo = Posicao(F, QStringLiteral("NULO"));
        const int Pos = Posicao(F, QStringLiteral("POS"));
        const TColunasTipo Tipo(F);
        const auto Criar = [&] {
            const QString Tabela = Texto(F, Tab);
            const QString Coluna = Texto(F, Fld);
            TFieldType Tp;
            SmallInt Tamanho, Escala;
            Tipo.Ler(F, FTipoCon, Tp, Tamanho, Escala);
            const bool NotNull = Inteiro(F, Nulo) == 1;
            // Rows already in the table would hold null in the new column and block the NOT NULL,
            // so they first get a default chosen by type. For column CODIGO of CLIENTE the text
            // reads "update CLIENTE set CODIGO = ... where CODIGO is null"; a nullable column
            // passes an empty text.
            const QString Update = NotNull ? QStringLiteral("update ") + Tabela + QStringLiteral(" set ") + Coluna +
                                                 QStringLiteral(" = ") + ValorPadraoNaoNuloSQL(Tp) +
                                                 QStringLiteral(" where ") + Coluna + QStringLiteral(" is null")
                                           : QString();
            Guardar(QStringLiteral("CriarCampo(") + Tabela + QStringLiteral(", ") + Coluna + QStringLiteral(", ...)"), [&] {
                // Checked inside the guarded call, so a refused name is reported with its table
                // and column like any other error.
                if (NotNull) {
                    // The update text is SQL: only plain identifiers go into it.
                    nUtilSequence::ValidarIdentificador(Tabela, QStringLiteral("Nome de tabela inválido: "));
                    nUtilSequence::ValidarIdentificador(Coluna, QStringLiteral("Nome de coluna inválido: "));
                }
                FConv->CriarCampo(Tabela, Coluna, Tp, Tamanho, Escala, Inteiro(F, Pos), NotNull, false, Update, QString());
            });
        };
        const QString& Nome = FNomes[npeTabelaCampo];
        if (!Nome.isEmpty()) {
            // A selected column is named "table.column" and split at the first dot:
            // "CLIENTE.CODIGO" gives CLIENTE and CODIGO. Without a dot the column part is empty.
            const qsizetype Ponto = Nome.indexOf(u'.');
            const QString Tabela = Ponto < 0 ? Nome : Nome.left(Ponto);
            const QString Coluna = Ponto < 0 ? QString() : Nome.mid(Ponto + 1);
            // The two-part key below is searched on the current index, so the index columns must
            // match it in number and order.
            Ordenar(F, {QStringLiteral("TAB_KEY"), QStringLiteral("FLD_KEY")});
            Percorrer(F, {Tabela, Coluna}, Criar);
            return;
        }
        // Columns are added in ascending position within each table, so the position given to
        // CriarCampo builds on the earlier ones.
        Ordenar(F, {QStringLiteral("TAB_KEY"), QStringLiteral("POS")});
        Percorrer(F, {}, Criar);
    }

    void ChavesPrimarias() {
        TnClientDataSet* PK = FE[npeTabelaChavePrimaria];
        if (!Roda(npeTabelaChavePrimaria, false) || PK == nullptr) {
            return;
        }
        const int Tab = Posicao(PK, QStringLiteral("TAB_KEY"));
        Percorrer(PK, ChaveDe(FNomes[npeTabelaChavePrimaria]), [&] {
            const QString Tabela = Texto(PK, Tab);
            int Linhas = 0;
            const QString Chave = ListaChave(Valor(PK, Tab), Linhas);
            // The dataset has one row per key column. After a key of three columns the cursor
            // moves 2 rows to the last of them, so the next step of the loop lands on another
            // table; without this the same key would be created three times. The current row is in
            // its own group, so Linhas is at least 1.
            PK->MoveBy(Linhas - 1);
            Guardar(QStringLiteral("CriarPRIMARYKEY(") + Tabela + QStringLiteral(", ") + Chave + u')',
                    [&] { FConv->CriarPRIMARYKEY(Tabela, Chave); });
        });
    }

    void Indices() {
        TnClientDataSet* I = FE[npeIndice];
        TnClientDataSet* T = FE[npeTabela];
        if (!Roda(npeIndice, true) || I == nullptr) {
            return;
        }
        // Brings the rows of one index together, as Grupo needs, with its columns in key order.
        Ordenar(I, {QStringLiteral("IDX_KEY"), QStringLiteral("POS_KEY")});
        const int Tab = Posicao(I, QStringLiteral("TAB_KEY"));
        const int Idx = Posicao(I, QStringLiteral("IDX_KEY"));
        const int Unico = Posicao(I, QStringLiteral("UNICO"));
        const int IndiceUnico = Posicao(I, QStringLiteral("INDICE_UNICO"));
        const int Ordem = Posicao(I, QStringLiteral("TIPO"));
        const int Fld = Posicao(I, QStringLiteral("FLD"));
        const int Exp = PosicaoOpcional(I, QStringLiteral("EXP"));
        Percorrer(I, ChaveDe(FNomes[npeIndice]), [&] {
            const QString Tabela = Texto(I, Tab);
            const QString Indice = Texto(I, Idx);
            // An index whose table is not among the loaded tables is skipped; the return comes
            // before the jump over the group, so each of its rows is tested and skipped in turn.
            // Without a table dataset there is no such test.
            if (T != nullptr && !nEstruturas::LocalizarChave(T, {Valor(I, Tab)})) {
                return;
            }
            QStringList Itens;
            const int Linhas = Grupo(I, Valor(I, Idx), [&] {
                QString Item = Texto(I, Fld);
                // A row with no column name stands for an expression. One wrapped in double quotes
                // loses them, so "NOME" in quotes becomes plain NOME; the length test keeps a lone
                // quote from counting as both ends.
                if (Exp >= 0 && Item.isEmpty()) {
                    Item = Texto(I, Exp);
                    if (Item.size() >= 2 && Item.startsWith(u'"') && Item.endsWith(u'"')) {
                        Item = Item.mid(1, Item.size() - 2);
                    }
                }
                Itens << Item;
            });
            // From here the cursor is on the last row of the index, so the order and uniqueness
            // below are read from that row.
            I->MoveBy(Linhas - 1);
            const QString Tipo = Texto(I, Ordem);
            // The joined list only serves the error text; the conversion module gets the items one
            // by one.
            const QString Lista = Itens.join(u';');
            if (Texto(I, Unico) != u"UNIQUE") {
                Guardar(QStringLiteral("CriarIndice(%1, %2, %3, %4)").arg(Indice, Tabela, Tipo, Lista),
                        [&] { FConv->CriarIndice(Indice, Tabela, Tipo, Itens); });
                return;
            }
            // INDICE_UNICO separates a unique index, which has a sort order, from a unique
            // constraint, which is created without one.
            const bool ComoIndice = Inteiro(I, IndiceUnico) == 1;
            Guardar(QStringLiteral("CriarCONSTRAINTSUnico(%1, %2, %3)").arg(Indice, Tabela, Lista), [&] {
                if (ComoIndice) {
                    FConv->CriarIndiceUnico(Indice, Tabela, Tipo, Itens, false);
                } else {
                    FConv->CriarCONSTRAINTSUnico(Indice, Tabela, Itens);
                }
            });
        });
    }

    void ChavesEstrangeiras() {
        TnClientDataSet* FK = FE[npeChaveEstrangeira];
        TnClientDataSet* FC = FE[npeChaveEstrangeiraCampo];
        TnClientDataSet* T = FE[npeTabela];
        if (!Roda(npeChaveEstrangeira, true) || FK == nullptr || FC == nullptr) {
            return;
        }
        // Lets a range select one key's column pairs and returns them in their order within the
        // key.
        Ordenar(FC, {QStringLiteral("FK_KEY"), QStringLiteral("POS1")});
        const int Fk = Posicao(FK, QStringLiteral("FK_KEY"));
        const int Tab1 = Posicao(FK, QStringLiteral("TAB1"));
        const int Tab2 = Posicao(FK, QStringLiteral("TAB2"));
        Posicao(FK, QStringLiteral("IDX1"));
        Posicao(FK, QStringLiteral("IDX2"));
        const int Del = Posicao(FK, QStringLiteral("DEL"));
        const int Upd = PosicaoOpcional(FK, QStringLiteral("UPD"));
        const int Fld1 = Posicao(FC, QStringLiteral("FLD1_KEY"));
        const int Fld2 = Posicao(FC, QStringLiteral("FLD2_KEY"));
        Posicao(FC, QStringLiteral("POS2"));
        // Read once, so the same choice about orphan rows holds for all keys of the run.
        const bool DeletarOrfaos = nUtilConfig::nConfig().DeleteRegFK();
        Percorrer(FK, ChaveDe(FNomes[npeChaveEstrangeira]), [&] {
            const QString Chave = Texto(FK, Fk);
            const QString Tabela = Texto(FK, Tab1);
            const QString Referencia = Texto(FK, Tab2);
            // Both the owning and the referenced table must be among the loaded tables; a key
            // pointing outside them is skipped. The searches move the table dataset's cursor,
            // which this step does not otherwise use.
            if (T != nullptr && (!nEstruturas::LocalizarChave(T, {Valor(FK, Tab1)}) ||
                                 !nEstruturas::LocalizarChave(T, {Valor(FK, Tab2)}))) {
                return;
            }
            QStringList Campos;
            QStringList Referenciados;
            FC->SetRange({Valor(FK, Fk)}, {Valor(FK, Fk)});
            // Each row adds to both lists, so the n-th column always refers to the n-th referenced
            // column.
            for (FC->First(); !FC->Eof(); FC->Next()) {
                Campos << Texto(FC, Fld1);
                Referenciados << Texto(FC, Fld2);
            }
            FC->CancelRange();
            const TnCONSTRAINTAction OnDelete = RegraChaveEstrangeira(Texto(FK, Del));
            // Where the catalog has no UPD column, the delete rule is used for updates too.
            const TnCONSTRAINTAction OnUpdate = Upd >= 0 ? RegraChaveEstrangeira(Texto(FK, Upd)) : OnDelete;
            const QString Lista = Campos.join(QStringLiteral(", "));
            const QString ListaRef = Referenciados.join(QStringLiteral(", "));
            const auto Regra = [](TnCONSTRAINTAction A) { return EnumInfoOf(A).NameOf(A); };
            Guardar(QStringLiteral("CriarCONSTRAINTS(%1, %2, [%3], %4, [%5], %6, %7)")
                        .arg(Tabela, Chave, Campos.join(QStringLiteral("; ")), Referencia,
                             Referenciados.join(QStringLiteral("; ")), Regra(OnDelete), Regra(OnUpdate)),
                    [&] {
                        // trcNao leaves an existing key of the same name in place instead of
                        // dropping and creating it again.
                        FConv->CriarCONSTRAINTS(Tabela, Chave, Lista, Referencia, ListaRef, OnDelete, OnUpdate,
                                                DeletarOrfaos, trcNao, true);
                    });
        });
    }

    void Procedures() {
        TnClientDataSet* P = FE[npeProcedure];
        TnClientDataSet* PC = FE[npeProcedureCampo];
        if (!Roda(npeProcedure, true) || P == nullptr || FTipoCon == TTipoCon::OpenOdbc) {
            return;
        }
        const bool FB = FTipoCon == TTipoCon::FireBird;
        const bool Oracle = FTipoCon == TTipoCon::Oracle;
        // Firebird takes its parameters and Oracle its source text from the second dataset, so
        // neither can go on without it; the other kinds need only PROCEDURE_SOURCE.
        if ((FB || Oracle) && PC == nullptr) {
            throw Exception(QStringLiteral("CriarEstruturas: a estrutura npeProcedureCampo não pode ser nil."));
        }
        const int Pro = Posicao(P, QStringLiteral("PRO_KEY"));
        const int Fonte = Oracle ? -1 : Posicao(P, QStringLiteral("PROCEDURE_SOURCE"));
        int Par = -1, TipoPar = -1, TextoOracle = -1;
        // Optional because its constructor looks up the type columns at once, and only the
        // Firebird branch asks the parameter dataset for them.
        std::optional<TColunasTipo> Tipo;
        if (FB) {
            Par = Posicao(PC, QStringLiteral("PAR_KEY"));
            Posicao(PC, QStringLiteral("PARAMETER_NUMBER"));
            TipoPar = Posicao(PC, QStringLiteral("PARAMETER_TYPE"));
            Tipo.emplace(PC);
        } else if (Oracle) {
            TextoOracle = Posicao(PC, QStringLiteral("TEXT"));
        }
        Percorrer(P, ChaveDe(FNomes[npeProcedure]), [&] {
            const QString Nome = Texto(P, Pro);
            // The parameter dataset is put in another order for Firebird, and its earlier index is
            // set again after each procedure.
            const QString IndiceAnterior = FB ? PC->IndexFieldNames() : QString();
            if (FB) {
                Ordenar(PC, {QStringLiteral("PRO_KEY"), QStringLiteral("PARAMETER_NUMBER")});
            }
            if (PC != nullptr) {
                PC->SetRange({Valor(P, Pro)}, {Valor(P, Pro)});
            }
            Guardar(QStringLiteral("CriarProcedure(") + Nome + u')', [&] {
                if (FB) {
                    // When the procedure already exists, its parameters and source are both left
                    // out.
                    if (FConv->CPIniciar(Nome)) {
                        for (PC->First(); !PC->Eof(); PC->Next()) {
                            TFieldType Tp;
                            SmallInt Tamanho, Escala;
                            Tipo->Ler(PC, FTipoCon, Tp, Tamanho, Escala);
                            // Type 0 is an input parameter; any other value, null excepted since
                            // it reads as 0, is an output.
                            if (Inteiro(PC, TipoPar) == 0) {
                                FConv->CPParamIn(Texto(PC, Par), Tp, Tamanho, Escala);
                            } else {
                                FConv->CPParamOut(Texto(PC, Par), Tp, Tamanho, Escala);
                            }
                        }
                        FConv->CPFinalizar(Bruto(P, Fonte));
                    }
                } else if (Oracle) {
                    if (!FConv->ProcedureExiste(Nome)) {
                        // The source is stored in pieces, one per row, without the leading CREATE.
                        // They are joined untrimmed and with nothing between them, as blanks and
                        // line ends at the edge of a piece belong to the text.
                        QString SQL = QStringLiteral(" CREATE ");
                        for (PC->First(); !PC->Eof(); PC->Next()) {
                            SQL += Bruto(PC, TextoOracle);
                        }
                        FConv->ExecutarSQL(SQL, false);
                    }
                } else if (!FConv->ProcedureExiste(Nome)) {
                    // For the remaining kinds the stored source is itself the creating statement
                    // and runs as it stands.
                    EmTransacao(Bruto(P, Fonte));
                }
            });
            if (FB) {
                PC->CancelRange();
                PC->SetIndexFieldNames(IndiceAnterior);
            }
        });
    }

    void EmTransacao(const QString& SQL) {
        FConv->StartTransaction(1);
        try {
            FConv->ExecutarSQL(SQL, false);
            // The commit is inside the try, so a failing commit is rolled back too. The error is
            // then thrown on, so that the surrounding Guardar can name the object.
            FConv->Commit(1);
        } catch (...) {
            FConv->RollBack(1);
            throw;
        }
    }

    void Visoes() {
        TnClientDataSet* V = FE[npeVisao];
        if (!Roda(npeVisao, true) || V == nullptr) {
            return;
        }
        const int Vie = Posicao(V, QStringLiteral("VIE_KEY"));
        const int Fonte = Posicao(V, QStringLiteral("FONTE"));
        Percorrer(V, ChaveDe(FNomes[npeVisao]), [&] {
            const QString Nome = Texto(V, Vie);
            QString Query = Bruto(V, Fonte);
            // A long view source may be spread over several rows. They are joined untrimmed, and
            // the cursor ends on the last one, so the view is created once with its whole text.
            Seguintes(V, [&] { return Texto(V, Vie) == Nome; }, [&] { Query += Bruto(V, Fonte); });
            Guardar(QStringLiteral("CriarVisao(") + Nome + QStringLiteral(", ...)"),
                    [&] { FConv->CriarVisao(Nome, Query, false, QString()); });
        });
    }

    void Sequencias() {
        // One row is one sequence, so no rows are grouped here.
        TnClientDataSet* S = FE[npeSequencia];
        if (!Roda(npeSequencia, true) || S == nullptr) {
            return;
        }
        const int Seq = Posicao(S, QStringLiteral("SEQ_KEY"));
        Percorrer(S, ChaveDe(FNomes[npeSequencia]), [&] {
            const QString Nome = Texto(S, Seq);
            Guardar(QStringLiteral("CriarGENERATOR(") + Nome + u')', [&] { FConv->CriarGENERATOR(Nome, -1); });
        });
    }

    void Gatilhos() {
        TnClientDataSet* G = FE[npeGatilho];
        if (!Roda(npeGatilho, true) || G == nullptr) {
            return;
        }
        const int Tri = Posicao(G, QStringLiteral("TRI_KEY"));
        const int Tab = Posicao(G, QStringLiteral("TAB"));
        const int Tip = Posicao(G, QStringLiteral("TIP"));
        const int FonteOR = PosicaoOpcional(G, QStringLiteral("FONTE_OR"));
        const int FonteFB = PosicaoOpcional(G, QStringLiteral("FONTE_FB"));
        const int FonteMS = PosicaoOpcional(G, QStringLiteral("FONTE_MSSQL"));
        const int FontePG = PosicaoOpcional(G, QStringLiteral("FONTE_PG"));
        Percorrer(G, ChaveDe(FNomes[npeGatilho]), [&] {
            const QString Nome = Texto(G, Tri);
            const QString Tabela = Texto(G, Tab);
            const QString Tipo = Texto(G, Tip);
            QString Fonte;
            // The connection kind is only the starting value: the source column that is present
            // decides the dialect. The tests run in turn and the last match wins, so with both
            // FONTE_OR and FONTE_PG the PostgreSQL source is used.
            TTipoCon Dialeto = FTipoCon;
            if (FonteOR >= 0) {
                Fonte = Bruto(G, FonteOR);
                Dialeto = TTipoCon::Oracle;
            }
            if (FonteFB >= 0) {
                Fonte = Bruto(G, FonteFB);
                Dialeto = TTipoCon::FireBird;
            }
            if (FonteMS >= 0) {
                Dialeto = TTipoCon::MSSQL;
                Fonte += Bruto(G, FonteMS);
                // SQL Server sources can span rows. Name and type must both match, so rows of the
                // same name but another type are left for a creation of their own.
                Seguintes(G, [&] { return Texto(G, Tri) == Nome && Texto(G, Tip) == Tipo; },
                          [&] { Fonte += Bruto(G, FonteMS); });
            }
            if (FontePG >= 0) {
                Fonte = Bruto(G, FontePG);
                Dialeto = TTipoCon::PostgreSQL;
            }
            Guardar(QStringLiteral("CriarTRIGGER(") + Nome + QStringLiteral(", ") + Tabela + QStringLiteral(", ...)"), [&] {
                // A PostgreSQL source is run whole as one script, so event and commands are not
                // worked out for it.
                if (Dialeto == TTipoCon::PostgreSQL) {
                    EmTransacao(Fonte);
                    return;
                }
                // BEFORE is tested first, and a text with neither word gives teDesconhecido.
                // "BEFORE INSERT OR UPDATE" becomes teBEFORE with the commands tcINSERT and
                // tcUPDATE.
                const TTipoEventoTrigger Evento = Tipo.contains(QStringLiteral("BEFORE"))  ? teBEFORE
                                                  : Tipo.contains(QStringLiteral("AFTER")) ? teAFTER
                                                                                           : teDesconhecido;
                const QString Maiusculo = Tipo.toUpper();
                TVincularComandos Comandos;
                if (Maiusculo.contains(QStringLiteral("INSERT"))) {
                    Comandos.Include(tcINSERT);
                }
                if (Maiusculo.contains(QStringLiteral("UPDATE"))) {
                    Comandos.Include(tcUPDATE);
                }
                if (Maiusculo.contains(QStringLiteral("DELETE"))) {
                    Comandos.Include(tcDELETE);
                }
                // The command set is never passed empty: a text naming none of the three commands
                // is marked as unknown.
                if (Comandos.Empty()) {
                    Comandos.Include(tcDesconhecido);
                }
                FConv->CriarTRIGGER(Nome, Tabela, Evento, Comandos, Fonte, Dialeto == TTipoCon::FireBird);
            });
        });
    }

    const TnEstruturas& FE;
    // Borrowed from the caller's component; it is not freed here.
    InDMConvBase* FConv;
    TTipoCon FTipoCon;
    TnPegarEstruturas FTipos;
    const TnNomesEstrutura& FNomes;
    const TnErroCriacao& FErro;
};

}  // namespace

TnCONSTRAINTAction RegraChaveEstrangeira(const QString& ATexto) {
    // Tested first because the switch reads the first character. The match is case-sensitive:
    // "CASCADE" gives ncaCASCADE, "SET NULL" gives ncaSET_NULL, and a lower-case or unknown text
    // leaves the rule to the database's default.
    if (ATexto.isEmpty()) {
        return ncaNaoPassar;
    }
    switch (ATexto[0].unicode()) {
        case u'C':
            return ncaCASCADE;
        case u'N':
            return ncaNOACTION;
        case u'S':
            return ATexto.startsWith(QStringLiteral("SET DEFAULT")) ? ncaSET_DEFAULT : ncaSET_NULL;
        default:
            return ncaNaoPassar;
    }
}

void CriarEstruturas(const TnEstruturas& AEstruturas, TComponent* AConversao, TTipoCon ATipoCon,
                     TnPegarEstruturas ATipos, const TnNomesEstrutura& ANomes, const TnErroCriacao& AErro) {
    // The object lives only for this statement, within which the arguments it refers to are still
    // valid.
    TCriacao(AEstruturas, AConversao, ATipoCon, ATipos, ANomes, AErro).Executar();
}

void GerarScriptCriacao(const TnEstruturas& AEstruturas, TComponent* AConversao, TTipoCon ATipoCon,
                        const TnErroCriacao& AErro) {
    // No selection and no names means every loaded object. ModoGerarFonte is not switched on here:
    // the caller sets it beforehand and afterwards reads the lines from the module's Fonte; with
    // it off, the same calls create the objects.
    CriarEstruturas(AEstruturas, AConversao, ATipoCon, {}, TnNomesEstrutura{}, AErro);
}

}  // namespace nUtilDB
