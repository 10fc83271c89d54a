/*
 * Brings a database's structure in line with the expected one, working from a matrix of datasets
 * that an earlier comparison has filled with rows to drop, to add and to change. TArrumacao goes
 * through them in three phases, drops, creations and alterations, calling the conversion module
 * for drops and column changes and CriarEstruturas for what has to be made. Foreign keys and
 * indexes to rebuild are collected by name along the way and made at the end. Steps run through
 * Tentar add their error to the report and let the run go on.
 */
#include <QStringList>
#include <algorithm>

#include "data/datasets/nClientDataSet_U.h"
#include "data/structure/nCriarEstruturas.h"
#include "data/util/nUtilDB/Registros.h"
#include "data/util/nUtilDB/TiposSQL.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

namespace nUtilDB {

namespace {

// Names and codes without the blanks that pad catalog texts.
QString Texto(TnClientDataSet* D, const char* Coluna) {
    return rtl::TrimRight(D->FieldByName(QString::fromLatin1(Coluna))->AsString());
}
// A null reads as 0, so a null NULO and a stored 0 are the same value to Colunas.
Integer Inteiro(TnClientDataSet* D, const char* Coluna) {
    const TField* F = D->FieldByName(QString::fromLatin1(Coluna));
    return F->IsNull() ? 0 : F->AsInteger();
}

bool Vazio(TnClientDataSet* D) {
    return D == nullptr || D->IsEmpty();
}

// The names to rebuild: sorted, each once, case ignored.
class TListaNomes {
public:
    bool Contem(const QString& Nome) const { return FNomes.contains(Nome, Qt::CaseInsensitive); }
    void Adicionar(const QString& Nome) {
        if (!Contem(Nome)) {
            FNomes << Nome;
            // Sorting after each insertion makes the rebuild order independent of the order of
            // discovery: fk_b and then FK_A gives FK_A, fk_b, and a later FK_B is passed over as a
            // duplicate.
            std::sort(FNomes.begin(), FNomes.end(),
                      [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
        }
    }
    const QStringList& Nomes() const { return FNomes; }

private:
    QStringList FNomes;
};

// One run over one matrix, whose report and datasets belong to the caller and must outlive it.
// Lookups move the cursors of these datasets, so a walk must not search the dataset it is walking.
class TArrumacao {
public:
    TArrumacao(QString& ARelatorio, TnEstruturasComparacao& M, TComponent* AConversao, TTipoCon ATipoAtual,
               TTipoCon ATipoCerta)
        : FRelatorio(ARelatorio), FM(M), FComponente(AConversao), FTipoAtual(ATipoAtual), FTipoCerta(ATipoCerta) {
        // A null component also casts to null, so it ends in the same exception as one of the
        // wrong class, before the report is cleared.
        FConv = dynamic_cast<InDMConvBase*>(AConversao);
        if (FConv == nullptr) {
            throw EInvalidCast(QStringLiteral("Conversão de classe inválida: %1 não é TnDMConvBase")
                                   .arg(AConversao == nullptr ? QStringLiteral("nil") : AConversao->ClassName()));
        }
    }

    // FChaves can gain names in all three phases and FIndices in the last one, so neither list is
    // complete until Alteracoes returns. Rebuilding earlier would miss names, or build keys over
    // columns that still have their old type.
    void Executar() {
        FRelatorio.clear();
        Exclusoes();
        Criacoes();
        Alteracoes();
        for (const QString& Nome : FChaves.Nomes()) {
            Criar(ncecCerta, npeChaveEstrangeira, Nome);
        }
        for (const QString& Nome : FIndices.Nomes()) {
            Criar(ncecCerta, npeIndice, Nome);
        }
        FRelatorio = rtl::Trim(FRelatorio);
    }

private:
    TnClientDataSet* D(TnCompareEstruturaCDS Papel, TnPegarEstrutura Tipo) const { return FM[Papel][Tipo]; }

    // The report's entry: an empty part, the label, the message; each after CR LF unless the
    // report is still empty.
    void Parte(const QString& Texto) {
        if (!FRelatorio.isEmpty()) {
            FRelatorio += QStringLiteral("\r\n");
        }
        FRelatorio += Texto;
    }
    // The empty part makes a blank line between entries: label A with message x, then B with y,
    // gives A, x, a blank line, B, y. In the first entry it adds nothing, as the report is still
    // empty.
    void Registrar(const QString& Rotulo, const QString& Mensagem) {
        Parte(QString());
        if (!Rotulo.isEmpty()) {
            Parte(Rotulo);
        }
        if (!Mensagem.isEmpty()) {
            Parte(Mensagem);
        }
    }

    template <class F>
    void Tentar(const QString& Rotulo, F&& Operacao) {
        // An error becomes a report entry and the caller goes on with its next step, so one object
        // that cannot be changed does not hold up the others.
        try {
            Operacao();
        } catch (const Exception& E) {
            Registrar(Rotulo, E.Message());
        } catch (const std::exception& E) {
            Registrar(Rotulo, QString::fromUtf8(E.what()));
        }
    }

    // The object of Tipo named Nome from a row of the matrix, through the structure writer.
    void Criar(TnCompareEstruturaCDS Papel, TnPegarEstrutura Tipo, const QString& Nome,
               TnPegarEstruturas Tipos = {}) {
        // The slot of Tipo is the one name filled in. Tipos falls back to that same kind;
        // procedures pass npeProcedureCampo as well. With no label given, a failure shows up in
        // the report as its message alone.
        TnNomesEstrutura Nomes{};
        Nomes[Tipo] = Nome;
        if (Tipos.Empty()) {
            Tipos.Include(Tipo);
        }
        Tentar(QString(), [&] { CriarEstruturas(FM[Papel], FComponente, FTipoCerta, Tipos, Nomes, nullptr); });
    }

    // Found by the first key column (the difference datasets keep the index of ncecAtual).
    static bool Achar(TnClientDataSet* DS, const QString& Valor) {
        // A successful search also leaves DS on the row found, and the foreign key steps then read
        // TAB1 from it.
        return !Vazio(DS) && nEstruturas::LocalizarChave(DS, {Valor});
    }
    bool TabelaSaindo(const QString& Tabela) const { return Achar(D(ncecDel, npeTabela), Tabela); }
    bool TabelaEntrando(const QString& Tabela) const { return Achar(D(ncecIns, npeTabela), Tabela); }

    // Each row of DS in turn; with PorChave, a row whose first column repeats the previous row's is
    // passed over (the same object spread over several rows).
    template <class F>
    static void Cada(TnClientDataSet* DS, F&& Fazer, const char* PorChave = nullptr) {
        if (Vazio(DS)) {
            return;
        }
        // Just neighbouring rows are compared, so the rows of one object must lie together: keys
        // A, A, B call Fazer twice. Primeira keeps a first row with an empty key from passing for
        // a repeat of the initial empty Anterior.
        QString Anterior;
        bool Primeira = true;
        for (DS->First(); !DS->Eof(); DS->Next()) {
            if (PorChave != nullptr) {
                const QString Chave = Texto(DS, PorChave);
                if (!Primeira && Chave == Anterior) {
                    continue;
                }
                Anterior = Chave;
                Primeira = false;
            }
            Fazer();
        }
    }

    // Triggers, procedures and views go before the tables they may use, and foreign keys before
    // tables and primary keys, since a database refuses to drop a table or key that a foreign key
    // still refers to. Columns come last, after the keys and indexes that may hold them.
    void Exclusoes() {
        TnClientDataSet* DS = D(ncecDel, npeGatilho);
        Cada(DS, [&] {
            const QString N = Texto(DS, "TRI_KEY");
            Tentar(QStringLiteral("DeletarTRIGGER(") + N + u')', [&] { FConv->DeletarTRIGGER(N, QString()); });
        }, "TRI_KEY");
        DS = D(ncecDel, npeSequencia);
        Cada(DS, [&] {
            const QString N = Texto(DS, "SEQ_KEY");
            Tentar(QStringLiteral("DeletarGENERATOR(") + N + u')', [&] { FConv->DeletarGENERATOR(N); });
        });
        DS = D(ncecDel, npeProcedure);
        Cada(DS, [&] {
            const QString N = Texto(DS, "PRO_KEY");
            Tentar(QStringLiteral("DROP PROCEDURE ") + N, [&] { FConv->DeletarProcedure(N); });
        }, "PRO_KEY");
        DS = D(ncecDel, npeVisao);
        Cada(DS, [&] {
            const QString N = Texto(DS, "VIE_KEY");
            Tentar(QStringLiteral("DeletarVisao(") + N + u')', [&] { FConv->DeletarVisao(N); });
        }, "VIE_KEY");
        DS = D(ncecDel, npeChaveEstrangeira);
        Cada(DS, [&] {
            const QString T = Texto(DS, "TAB1");
            const QString N = Texto(DS, "FK_KEY");
            Tentar(QStringLiteral("DeletarCONSTRAINTS(%1, %2)").arg(T, N), [&] { FConv->DeletarCONSTRAINTS(T, N); });
        });
        DS = D(ncecDel, npeIndice);
        Cada(DS, [&] {
            const QString T = Texto(DS, "TAB_KEY");
            const QString N = Texto(DS, "IDX_KEY");
            if (TabelaSaindo(T)) {
                return;
            }
            // A UNICO that begins with U marks an index that backs a unique constraint; it goes by
            // dropping the constraint, not the index itself.
            if (Texto(DS, "UNICO").startsWith(u'U')) {
                Tentar(QStringLiteral("DeletarCONSTRAINTS(%1, %2)").arg(T, N), [&] { FConv->DeletarCONSTRAINTS(T, N); });
            } else {
                Tentar(QStringLiteral("DeletarIndice(") + N + u')', [&] { FConv->DeletarIndice(N, T); });
            }
        }, "IDX_KEY");
        DS = D(ncecDel, npeTabela);
        Cada(DS, [&] {
            const QString T = Texto(DS, "TAB_KEY");
            Tentar(QStringLiteral("DeletarTabela(") + T + u')', [&] { FConv->DeletarTabela(T); });
        });
        DS = D(ncecDel, npeTabelaChavePrimaria);
        Cada(DS, [&] {
            const QString T = Texto(DS, "TAB_KEY");
            if (!TabelaSaindo(T)) {
                Tentar(QStringLiteral("DeletarPRIMARYKEY(") + T + u')', [&] { FConv->DeletarPRIMARYKEY(T, QString()); });
            }
        }, "TAB_KEY");
        // Has to run before the column drops below, as a column cannot go while a remaining
        // foreign key uses it.
        ColunasDeChavesSaindo();
        DS = D(ncecDel, npeTabelaCampo);
        Cada(DS, [&] {
            const QString T = Texto(DS, "TAB_KEY");
            const QString C = Texto(DS, "FLD_KEY");
            if (!TabelaSaindo(T)) {
                Tentar(QStringLiteral("DeletarCampo(%1, %2)").arg(T, C), [&] { FConv->DeletarCampo(T, C); });
            }
        });
    }

    static QString SemChave(const char* Papel) {
        return QStringLiteral("ArrumaEstrutura: _AEstruts[%1][npeChaveEstrangeira]: ").arg(QLatin1String(Papel));
    }

    // A foreign key that lost a column goes, to be built again at the end.
    void ColunasDeChavesSaindo() {
        TnClientDataSet* DS = D(ncecDel, npeChaveEstrangeiraCampo);
        if (Vazio(DS)) {
            return;
        }
        // The rows walked here name a key's columns; its table is read from the key's own row in
        // the current structure. The exceptions are raised outside Tentar, so they end the run.
        TnClientDataSet* Atuais = D(ncecAtual, npeChaveEstrangeira);
        if (Atuais == nullptr) {
            throw Exception(SemChave("ncecAtual") + QStringLiteral("não pode ser nil"));
        }
        Cada(DS, [&] {
            const QString N = Texto(DS, "FK_KEY");
            // A key that goes altogether was dropped earlier and must not come back. One already
            // listed had another column handled: a key losing two columns has two rows but is
            // dropped once.
            if (Achar(D(ncecDel, npeChaveEstrangeira), N) || FChaves.Contem(N)) {
                return;
            }
            if (!Achar(Atuais, N)) {
                throw Exception(SemChave("ncecAtual") + u'"' + N + QStringLiteral("\" não encontrada."));
            }
            const QString T = Texto(Atuais, "TAB1");
            if (!TabelaSaindo(T)) {
                Tentar(QStringLiteral("DeletarCONSTRAINTS(%1, %2)").arg(T, N), [&] { FConv->DeletarCONSTRAINTS(T, N); });
            }
            FChaves.Adicionar(N);
        });
    }

    // Tables come first, then columns, primary keys and indexes, then foreign keys, which need the
    // table and key they refer to. Triggers come last, when the objects their source may mention
    // are in place.
    void Criacoes() {
        TnClientDataSet* DS = D(ncecIns, npeTabela);
        Cada(DS, [&] { Criar(ncecCerta, npeTabela, Texto(DS, "TAB_KEY")); });
        DS = D(ncecIns, npeTabelaCampo);
        Cada(DS, [&] {
            const QString T = Texto(DS, "TAB_KEY");
            // Columns of a table created just above are passed over, and so is its primary key
            // further down. Indexes have no such test and are created for new tables too.
            if (!TabelaEntrando(T)) {
                Criar(ncecCerta, npeTabelaCampo, T + u'.' + Texto(DS, "FLD_KEY"));
            }
        });
        DS = D(ncecIns, npeTabelaChavePrimaria);
        Cada(DS, [&] {
            const QString T = Texto(DS, "TAB_KEY");
            if (!TabelaEntrando(T)) {
                Criar(ncecCerta, npeTabelaChavePrimaria, T);
            }
        }, "TAB_KEY");
        DS = D(ncecIns, npeIndice);
        Cada(DS, [&] { Criar(ncecCerta, npeIndice, Texto(DS, "IDX_KEY")); }, "IDX_KEY");
        DS = D(ncecIns, npeChaveEstrangeira);
        Cada(DS, [&] {
            const QString N = Texto(DS, "FK_KEY");
            if (FConv->Progresso != nullptr) {
                FConv->Progresso->IncProgressoTotal(QStringLiteral("CriarFK: ") + N, 0);
            }
            Criar(ncecCerta, npeChaveEstrangeira, N);
        });
        ColunasDeChavesEntrando();
        DS = D(ncecIns, npeVisao);
        Cada(DS, [&] { Criar(ncecCerta, npeVisao, Texto(DS, "VIE_KEY")); }, "VIE_KEY");
        DS = D(ncecIns, npeSequencia);
        Cada(DS, [&] { Criar(ncecCerta, npeSequencia, Texto(DS, "SEQ_KEY")); });
        DS = D(ncecIns, npeProcedure);
        Cada(DS, [&] { Criar(ncecCerta, npeProcedure, Texto(DS, "PRO_KEY"), {npeProcedure, npeProcedureCampo}); },
             "PRO_KEY");
        DS = D(ncecIns, npeGatilho);
        Cada(DS, [&] { Criar(ncecCerta, npeGatilho, Texto(DS, "TRI_KEY")); }, "TRI_KEY");
    }

    // A foreign key that gained a column goes, to be built again at the end.
    void ColunasDeChavesEntrando() {
        TnClientDataSet* DS = D(ncecIns, npeChaveEstrangeiraCampo);
        if (Vazio(DS)) {
            return;
        }
        TnClientDataSet* Certas = D(ncecCerta, npeChaveEstrangeira);
        if (Certas == nullptr) {
            throw Exception(SemChave("ncecCerta") + QStringLiteral("não pode ser nil"));
        }
        Cada(DS, [&] {
            const QString N = Texto(DS, "FK_KEY");
            // A new key was created whole just before, and one that also lost a column is already
            // in FChaves, so neither is dropped here.
            if (Achar(D(ncecIns, npeChaveEstrangeira), N) || FChaves.Contem(N)) {
                return;
            }
            if (!Achar(Certas, N)) {
                throw Exception(SemChave("ncecCerta") + u'"' + N + QStringLiteral("\" não encontrada."));
            }
            const QString T = Texto(Certas, "TAB1");
            Tentar(QStringLiteral("DeletarCONSTRAINTS(%1, %2)").arg(T, N), [&] { FConv->DeletarCONSTRAINTS(T, N); });
            FChaves.Adicionar(N);
        });
    }

    // The SQL column type of a row's catalog type in Dialeto; Tamanho is a decimal's precision, as
    // the conversion module takes it.
    static QString TipoSQL(TnClientDataSet* DS, TTipoCon Tipo, TTipoCon Dialeto, TFieldType& T, SmallInt& Tamanho,
                           SmallInt& Escala) {
        // The catalog texts are read by the rules of the row's own database, then written in
        // Dialeto, so that both sides can be compared as texts. T, Tamanho and Escala are results
        // too: Colunas hands the expected ones to MudarTipoCampo.
        GetSQLType(Texto(DS, "TIPO"), Texto(DS, "TAM"), Texto(DS, "ESC"), Texto(DS, "PRE"), Texto(DS, "S_TIPO"), Tipo, T,
                   Tamanho, Escala);
        Tamanho = static_cast<SmallInt>(PrecisaoLida(T, Tamanho, Escala, Tipo));
        return GetSQLType(T, TamanhoSQL(T, Tamanho, Escala, Dialeto), Escala, Dialeto);
    }

    void Colunas() {
        TnClientDataSet* Certa = D(ncecUpdCerta, npeTabelaCampo);
        TnClientDataSet* Atual = D(ncecUpdAtual, npeTabelaCampo);
        if (Vazio(Certa)) {
            return;
        }
        // The greater enum value, the same choice as in TComparacaoTipo::CompararTipos, so both
        // places judge types in one dialect.
        const TTipoCon Dialeto = std::max(FTipoAtual, FTipoCerta);
        // The two datasets are read in step, as the comparison appends a current row for each
        // expected one. The check on the names guards this pairing: a slip of one row would give a
        // column the type of another.
        Atual->First();
        for (Certa->First(); !Certa->Eof(); Certa->Next(), Atual->Next()) {
            const QString T = Texto(Certa, "TAB_KEY");
            const QString C = Texto(Certa, "FLD_KEY");
            if (Atual->Eof() || T.compare(Texto(Atual, "TAB_KEY"), Qt::CaseInsensitive) != 0 ||
                C.compare(Texto(Atual, "FLD_KEY"), Qt::CaseInsensitive) != 0) {
                throw Exception(QStringLiteral(
                    "ArrumaEstrutura: Alterar FLDs: _AEstruts[ncecCerta][npeTabelaCampo] e "
                    "_AEstruts[ncecCerta][ncecUpdAtual] estão desincronizadas."));
            }
            TFieldType Tipo, TipoAtual;
            SmallInt Tamanho, Escala, TamanhoAtual, EscalaAtual;
            const QString Esperado = TipoSQL(Certa, FTipoCerta, Dialeto, Tipo, Tamanho, Escala);
            const QString Existente = TipoSQL(Atual, FTipoAtual, Dialeto, TipoAtual, TamanhoAtual, EscalaAtual);
            // POS 0 becomes position 1, and so does a null POS.
            const Integer Posicao = Inteiro(Certa, "POS") + 1;
            const QString RotuloPosicao = QStringLiteral("MudarPosicaoCampo(%1, %2, %3)").arg(T, C).arg(Posicao);
            if (Esperado.compare(Existente, Qt::CaseInsensitive) != 0) {
                // The error of the first attempt, made with false, is not reported. It leads to a
                // reconnection, a second attempt with true under Tentar, and the position being
                // set again. In ModoGerarFonte the reconnection is written to Fonte as well.
                try {
                    FConv->MudarTipoCampo(T, C, Tipo, Tamanho, Escala, false, QString());
                } catch (const std::exception&) {
                    if (FConv->ModoGerarFonte) {
                        FConv->Fonte << QStringLiteral("  _ADM.Reconectar(100, True);");
                    }
                    FConv->Reconectar(100, true);
                    Tentar(QStringLiteral("MudarTipoCampo(%1, %2, ...)").arg(T, C),
                           [&] { FConv->MudarTipoCampo(T, C, Tipo, Tamanho, Escala, true, QString()); });
                    Tentar(RotuloPosicao, [&] { FConv->MudarPosicaoCampo(T, C, Posicao); });
                }
            }
            const Integer Nulo = Inteiro(Certa, "NULO");
            // An expected NULO of 0 asks for a column that refuses nulls, hence Nulo == 0 as the
            // flag. The default value is chosen by the expected type, since the type change comes
            // first.
            if (Nulo != Inteiro(Atual, "NULO")) {
                FConv->MudarNotNullCampo(T, C, Nulo == 0, ValorPadraoNaoNulo(Tipo), QString(), ftUnknown, -1, -1);
            }
            if (FTipoAtual == TTipoCon::FireBird && Inteiro(Certa, "POS") != Inteiro(Atual, "POS")) {
                Tentar(RotuloPosicao, [&] { FConv->MudarPosicaoCampo(T, C, Posicao); });
            }
        }
    }

    void Alteracoes() {
        TnClientDataSet* DS = D(ncecUpdCerta, npeTabela);
        Cada(DS, [&] { Registrar(QStringLiteral("Alterar TABs: ") + Texto(DS, "TAB_KEY") + QStringLiteral("Não implementado."), QString()); });
        Colunas();
        DS = D(ncecUpdCerta, npeTabelaChavePrimaria);
        Cada(DS, [&] {
            const QString T = Texto(DS, "TAB_KEY");
            Tentar(QStringLiteral("DeletarPRIMARYKEY(") + T + u')', [&] { FConv->DeletarPRIMARYKEY(T, QString()); });
            Criar(ncecCerta, npeTabelaChavePrimaria, T);
        }, "TAB_KEY");
        DS = D(ncecUpdCerta, npeIndice);
        Cada(DS, [&] {
            const QString N = Texto(DS, "IDX_KEY");
            const QString T = Texto(DS, "TAB_KEY");
            // Several changed rows can belong to one index; the first drops it and the others find
            // it listed. Executar makes it again at the end.
            if (!FIndices.Contem(N)) {
                Tentar(QStringLiteral("DeletarIndice(") + N + u')', [&] { FConv->DeletarIndice(N, T); });
            }
            FIndices.Adicionar(N);
        });
        // A changed foreign key already dropped for its columns is not dropped twice.
        DS = D(ncecUpdCerta, npeChaveEstrangeira);
        Cada(DS, [&] {
            const QString T = Texto(DS, "TAB1");
            const QString N = Texto(DS, "FK_KEY");
            if (!FChaves.Contem(N)) {
                Tentar(QStringLiteral("DeletarCONSTRAINTS(%1, %2)").arg(T, N), [&] { FConv->DeletarCONSTRAINTS(T, N); });
            }
            FChaves.Adicionar(N);
        });
        // Changed views, triggers and procedures are made again whole, from the expected structure.
        DS = D(ncecUpdCerta, npeVisao);
        Cada(DS, [&] {
            const QString N = Texto(DS, "VIE_KEY");
            Tentar(QStringLiteral("DeletarVisao(") + N + u')', [&] { FConv->DeletarVisao(N); });
            Criar(ncecCerta, npeVisao, N);
        }, "VIE_KEY");
        DS = D(ncecUpdCerta, npeGatilho);
        Cada(DS, [&] {
            const QString N = Texto(DS, "TRI_KEY");
            Tentar(QStringLiteral("DeletarTRIGGER(") + N + u')', [&] { FConv->DeletarTRIGGER(N, QString()); });
            Criar(ncecCerta, npeGatilho, N);
        }, "TRI_KEY");
        DS = D(ncecUpdCerta, npeProcedure);
        Cada(DS, [&] {
            const QString N = Texto(DS, "PRO_KEY");
            Tentar(QStringLiteral("DeletarProcedure(") + N + u')', [&] { FConv->DeletarProcedure(N); });
            Criar(ncecCerta, npeProcedure, N, {npeProcedure, npeProcedureCampo});
        }, "PRO_KEY");
    }

    QString& FRelatorio;
    TnEstruturasComparacao& FM;
    TComponent* FComponente;
    InDMConvBase* FConv = nullptr;
    TTipoCon FTipoAtual;
    TTipoCon FTipoCerta;
    // Holds the foreign keys to make at the end, and also serves as the mark that a key was
    // already dealt with, which prevents a second drop.
    TListaNomes FChaves;
    TListaNomes FIndices;
};

}  // namespace

// The report comes back both in ARelatorio and as the result. Its earlier text is lost once the
// run starts, but stays if the conversion object is refused. An empty report means nothing was
// recorded.
QString ArrumaEstrutura(QString& ARelatorio, TnEstruturasComparacao& AEstruturas, TComponent* AConversao,
                        TTipoCon ATipoAtual, TTipoCon ATipoCerta) {
    TArrumacao(ARelatorio, AEstruturas, AConversao, ATipoAtual, ATipoCerta).Executar();
    return ARelatorio;
}

}  // namespace nUtilDB
