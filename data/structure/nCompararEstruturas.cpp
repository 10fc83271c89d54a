/*
 * Compares a database's current structure with the expected one, kind by kind, and spreads what
 * differs over four datasets: rows to drop, to insert, and the current and expected side of
 * changed rows. CompararEstruturas sorts both inputs on the same key columns, makes fresh
 * difference datasets and lets TComparacaoTipo walk the pair like a merge, which works only while
 * both are in that order. SalvarDiferencasEstrutura writes the differences to XML files and can
 * log them in pieces. VerificarInconsistenciaConversao runs the whole path, from loading to the
 * optional message and support mail.
 */
#include "data/structure/nCompararEstruturas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <vector>

#include "core/U_Funcoes.h"
#include "core/nUtil/Ganchos.h"
#include "core/nUtilArquivo/Suporte.h"
#include "core/nUtilConfig.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nDialogosDados.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/util/nUtilDB/AbrirSQL.h"
#include "data/util/nUtilDB/Estruturas.h"
#include "data/util/nUtilDB/TiposSQL.h"
#include "platform/classes/StringList.h"
#include "platform/db/Fields.h"
#include "platform/os/Process.h"
#include "platform/rtl/StrUtils.h"

namespace nUtilDB {

namespace {

constexpr TnCompareEstruturaCDS PapeisDiferenca[] = {ncecDel, ncecIns, ncecUpdAtual, ncecUpdCerta};

QString NomeTipo(TnPegarEstrutura Tipo) {
    return EnumInfoOf(Tipo).NameOf(Tipo);
}

bool EhTexto(TFieldType T) {
    switch (T) {
        case ftString:
        case ftFixedChar:
        case ftWideString:
        case ftFixedWideChar:
        case ftMemo:
        case ftWideMemo:
        case ftFmtMemo:
        case ftGuid:
            return true;
        default:
            return false;
    }
}

// QString::compare promises the sign of its result, not its size, while Comparar tests for exactly
// 1, so results are brought to -1, 0 or 1.
int Sinal(int R) {
    return R < 0 ? -1 : (R > 0 ? 1 : 0);
}

// A source text as the comparison sees it: line ends and every blank gone.
QString NormalizarFonte(const QString& S) {
    // CR LF becomes LF first, so that removing line feeds leaves no CR behind. Lines "A  B" and
    // "C" end up as ABC. Inside the text just spaces and line feeds go; a tab there still counts.
    QString R = rtl::Trim(QString(S).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    R.remove(u'\n');
    R.remove(u' ');
    return R;
}

// Both ends trimmed, CR LF as LF.
QString AjustarFonte(const QString& S) {
    return rtl::Trim(QString(S).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

// Nulls first, texts by code unit, numbers and dates by value; a text against a number by value
// when both read as numbers. Negative when the current value comes first.
int CompararValores(const TField* A, const TField* B, bool Fonte) {
    // A column the row does not have counts as null. Current null against expected 5 gives -1.
    const bool NuloA = A == nullptr || A->IsNull();
    const bool NuloB = B == nullptr || B->IsNull();
    if (NuloA || NuloB) {
        return NuloA == NuloB ? 0 : (NuloA ? -1 : 1);
    }
    const bool TextoA = EhTexto(A->DataType());
    const bool TextoB = EhTexto(B->DataType());
    if (Fonte) {
        return Sinal(NormalizarFonte(A->AsString()).compare(NormalizarFonte(B->AsString())));
    }
    // Two databases may deliver the same catalog column as text on one side and as a number on the
    // other. Text 10 against number 9 gives 1, where a text comparison would put 10 first.
    if (TextoA != TextoB) {
        bool OkA = false;
        bool OkB = false;
        const double VA = A->AsString().trimmed().toDouble(&OkA);
        const double VB = B->AsString().trimmed().toDouble(&OkB);
        if (OkA && OkB) {
            return VA < VB ? -1 : (VB < VA ? 1 : 0);
        }
    }
    // This order has to match the one the datasets are sorted in (SetOrdinalKeys in Ordenar), or
    // the merge in Comparar would take rows that are merely elsewhere for missing ones.
    if (TextoA || TextoB) {
        return Sinal(A->AsString().compare(B->AsString()));
    }
    return U_Funcoes::CompareVariant(A->Value(), B->Value());
}

bool EhInteiro(TFieldType T) {
    return T == ftSmallint || T == ftInteger || T == ftWord || T == ftAutoInc || T == ftLargeint;
}

// One kind's walk over its current and expected datasets.
class TComparacaoTipo {
public:
    TComparacaoTipo(TnPegarEstrutura Tipo, TTipoCon TipoAtual, TTipoCon TipoCerta, TnEstruturas* Papeis)
        : FTipo(Tipo),
          FTipoAtual(TipoAtual),
          FTipoCerta(TipoCerta),
          FAtual(Papeis[ncecAtual][Tipo]),
          FCerta(Papeis[ncecCerta][Tipo]),
          FDel(Papeis[ncecDel][Tipo]),
          FIns(Papeis[ncecIns][Tipo]),
          FUpdAtual(Papeis[ncecUpdAtual][Tipo]),
          FUpdCerta(Papeis[ncecUpdCerta][Tipo]) {
        // The key is as wide as the current dataset's index. An expected dataset with fewer
        // columns is refused, since its missing key columns would read as nulls.
        FK = FAtual->IndexFieldCount();
        if (FCerta->FieldCount() < FK) {
            throw Exception(QStringLiteral("CompararEstruturas: %1: a estrutura esperada não tem as %2 colunas chave.")
                                .arg(NomeTipo(Tipo))
                                .arg(FK));
        }
        NotarFontes();
        // Positions serve the comparison across database types. With equal types Completa goes by
        // column order, so these columns are not looked up.
        if (TipoAtual != TipoCerta) {
            NotarPosicoes();
        }
    }

    // Both cursors must stand on the first row of sorted data. With current keys A, C and expected
    // B, C: A is below B and goes to FDel; C is above B, so B goes to FIns; then C meets C, and
    // Completa decides whether the pair goes to the update datasets.
    void Comparar() {
        while (!FCerta->Eof()) {
            int C;
            if (FAtual->Eof()) {
                Copiar(FCerta, FIns);
                C = 1;
            } else {
                C = Linha(FK);
                if (C < 0) {
                    while (C < 0 && !FAtual->Eof()) {
                        Copiar(FAtual, FDel);
                        FAtual->Next();
                        if (!FAtual->Eof()) {
                            C = Linha(FK);
                        }
                    }
                }
                // Still negative means the current rows ran out in the loop above, the last one
                // already sent to FDel, so this expected row has no counterpart.
                if (C < 0) {
                    Copiar(FCerta, FIns);
                } else if (C == 1) {
                    Copiar(FCerta, FIns);
                } else if (Completa() != 0) {
                    // Both sides are appended together, so that row n of one belongs to row n of
                    // the other; TArrumacao::Colunas relies on this pairing.
                    Copiar(FCerta, FUpdCerta);
                    Copiar(FAtual, FUpdAtual);
                }
            }
            FCerta->Next();
            // After anything but a key match the current row is still waiting to be compared with
            // the next expected one.
            if (C == 0) {
                FAtual->Next();
            }
        }
        while (!FAtual->Eof()) {
            Copiar(FAtual, FDel);
            FAtual->Next();
        }
    }

private:
    // Columns by position; none past a row's columns.
    static const TField* Campo(const TnClientDataSet* D, int Posicao) {
        return Posicao >= 0 && Posicao < D->FieldCount() ? D->Fields()->Fields(Posicao) : nullptr;
    }
    static QString Texto(const TnClientDataSet* D, int Posicao) {
        const TField* F = Campo(D, Posicao);
        return F == nullptr ? QString() : F->AsString();
    }

    void NotarFontes() {
        // Marks the source text columns, which CompararValores compares without blanks and line
        // ends. For kinds other than views, procedures and triggers the flags stay false.
        FFonte.assign(FAtual->FieldCount(), false);
        QStringList Nomes;
        switch (FTipo) {
            case npeVisao:
                Nomes = {QStringLiteral("FONTE")};
                break;
            case npeProcedure:
                Nomes = {QStringLiteral("PROCEDURE_SOURCE")};
                break;
            case npeGatilho:
                Nomes = {QStringLiteral("FONTE_FB"), QStringLiteral("FONTE_MSSQL"), QStringLiteral("FONTE_OR"),
                         QStringLiteral("fonte_pg")};
                break;
            default:
                return;
        }
        for (int I = 0; I < FAtual->FieldCount(); ++I) {
            FFonte[I] = Nomes.contains(FAtual->Fields()->Fields(I)->FieldName(), Qt::CaseInsensitive);
        }
    }

    // Throwing instead of returning -1 stops the comparison in the constructor, before a row of
    // this kind is copied.
    int Posicao(const TnClientDataSet* D, const QString& Nome) const {
        const TField* F = D->FindField(Nome);
        if (F == nullptr) {
            throw Exception(QStringLiteral("CompararEstruturas: %1: coluna %2 não encontrada.").arg(NomeTipo(FTipo), Nome));
        }
        return F->Index();
    }

    void NotarPosicoes() {
        // Apart from EXP, positions are looked up in the current dataset and used for the expected
        // one too, so both must hold these columns in the same places.
        switch (FTipo) {
            case npeTabelaCampo:
                FNulo = Posicao(FAtual, QStringLiteral("NULO"));
                FTipoCol = Posicao(FAtual, QStringLiteral("TIPO"));
                FTam = Posicao(FAtual, QStringLiteral("TAM"));
                FEsc = Posicao(FAtual, QStringLiteral("ESC"));
                FPre = Posicao(FAtual, QStringLiteral("PRE"));
                FSTipo = Posicao(FAtual, QStringLiteral("S_TIPO"));
                break;
            case npeIndice:
                FTipoCol = Posicao(FAtual, QStringLiteral("TIPO"));
                FFld = Posicao(FAtual, QStringLiteral("FLD"));
                // EXP is looked up on whichever side is Oracle, the one side for which CampoIndice
                // reads it. With no Oracle side FExp is not used.
                if (FTipoAtual == TTipoCon::Oracle) {
                    FExp = Posicao(FAtual, QStringLiteral("EXP"));
                } else if (FTipoCerta == TTipoCon::Oracle) {
                    FExp = Posicao(FCerta, QStringLiteral("EXP"));
                } else {
                    FExp = FFld;
                }
                break;
            case npeGatilho:
                FTip = Posicao(FAtual, QStringLiteral("TIP"));
                break;
            default:
                break;
        }
    }

    // Columns 0 to N-1 in order; the first that differs decides.
    int Linha(int N) const {
        for (int I = 0; I < N; ++I) {
            const bool Fonte = I < static_cast<int>(FFonte.size()) && FFonte[I];
            if (const int R = CompararValores(Campo(FAtual, I), Campo(FCerta, I), Fonte)) {
                return R;
            }
        }
        return 0;
    }

    // Called once the keys agree; Comparar just asks whether the result is 0. With equal database
    // types the columns are compared one by one, for npeTabelaCampo without the last: of 10
    // columns, 0 to 8. Across types, the columns that databases write differently are translated
    // first.
    int Completa() const {
        const int Menor = std::min(FAtual->FieldCount(), FCerta->FieldCount());
        if (FTipoAtual == FTipoCerta) {
            return Linha(FTipo == npeTabelaCampo ? Menor - 1 : Menor);
        }
        switch (FTipo) {
            case npeTabelaCampo:
                if (const int R = Linha(FNulo + 1)) {
                    return R;
                }
                return CompararTipos();
            case npeIndice: {
                if (const int R = Linha(FTipoCol + 1)) {
                    return R;
                }
                return Sinal(CampoIndice(FAtual, FTipoAtual).compare(CampoIndice(FCerta, FTipoCerta), Qt::CaseInsensitive));
            }
            case npeGatilho: {
                // The last two columns stay out of the direct comparison. TIP is read by each
                // side's own rules, so two spellings of one trigger type count as equal.
                if (const int R = Linha(Menor - 2)) {
                    return R;
                }
                const Integer A = PegarTipoTrigger(Texto(FAtual, FTip), FTipoAtual);
                const Integer B = PegarTipoTrigger(Texto(FCerta, FTip), FTipoCerta);
                return A < B ? -1 : (B < A ? 1 : 0);
            }
            case npeVisao: {
                // The last column is compared without regard to case, but its inner blanks and
                // line breaks count.
                if (const int R = Linha(Menor - 1)) {
                    return R;
                }
                return Sinal(AjustarFonte(Texto(FAtual, Menor - 1))
                                 .compare(AjustarFonte(Texto(FCerta, Menor - 1)), Qt::CaseInsensitive));
            }
            default:
                return Linha(Menor);
        }
    }

    // An Oracle index column of an expression has an empty FLD; its expression stands for it.
    QString CampoIndice(const TnClientDataSet* D, TTipoCon Tipo) const {
        QString R = Texto(D, FFld);
        if (Tipo == TTipoCon::Oracle && R.isEmpty()) {
            R = Texto(D, FExp);
            // Quotes around the whole expression come off, so a quoted NOME equals the plain NOME
            // of another database. The length test keeps a lone quote mark from being taken as
            // both ends.
            if (R.size() >= 2 && R.startsWith(u'"') && R.endsWith(u'"')) {
                R = R.mid(1, R.size() - 2);
            }
        }
        return R;
    }

    int CompararTipos() const {
        const TTipoCon Maior = std::max(FTipoAtual, FTipoCerta);
        const auto SQL = [&](const TnClientDataSet* D, TTipoCon Tipo) {
            TFieldType T = ftUnknown;
            SmallInt Tamanho = 0;
            SmallInt Escala = 0;
            GetSQLType(Texto(D, FTipoCol), Texto(D, FTam), Texto(D, FEsc), Texto(D, FPre), Texto(D, FSTipo), Tipo, T,
                       Tamanho, Escala);
            // In the Oracle dialect the integer types are taken as one, so a smallint on one side
            // and an integer on the other make no difference.
            if (Maior == TTipoCon::Oracle && EhInteiro(T)) {
                T = ftInteger;
            }
            return GetSQLType(T, TamanhoSQL(T, PrecisaoLida(T, Tamanho, Escala, Tipo), Escala, Maior), Escala, Maior);
        };
        return Sinal(SQL(FAtual, FTipoAtual).compare(SQL(FCerta, FTipoCerta), Qt::CaseInsensitive));
    }

    static void Copiar(const TnClientDataSet* Origem, TnClientDataSet* Destino) {
        Destino->Append();
        const int N = std::min(Origem->FieldCount(), Destino->FieldCount());
        for (int I = 0; I < N; ++I) {
            const TField* De = Origem->Fields()->Fields(I);
            TField* Para = Destino->Fields()->Fields(I);
            // A read-only field would refuse the value. Nulls are cleared rather than copied,
            // which keeps them apart from an empty text or a 0.
            Para->SetReadOnly(false);
            if (De->IsNull()) {
                Para->Clear();
            } else {
                Para->SetValue(De->Value());
            }
        }
        Destino->Post();
    }

    TnPegarEstrutura FTipo;
    TTipoCon FTipoAtual;
    TTipoCon FTipoCerta;
    TnClientDataSet* FAtual;
    TnClientDataSet* FCerta;
    TnClientDataSet* FDel;
    TnClientDataSet* FIns;
    TnClientDataSet* FUpdAtual;
    TnClientDataSet* FUpdCerta;
    int FK = 0;
    std::vector<bool> FFonte;
    // From here on -1 means the position was not looked up for this kind; Campo answers it with no
    // field.
    int FNulo = -1;
    int FTipoCol = -1;
    int FTam = -1;
    int FEsc = -1;
    int FPre = -1;
    int FSTipo = -1;
    int FFld = -1;
    int FExp = -1;
    int FTip = -1;
};

// A new empty dataset with Modelo's columns and index.
TnClientDataSet* NovaDiferenca(const TnClientDataSet* Modelo) {
    // The unique_ptr frees the dataset if setting it up throws; release then hands it to the
    // caller, and it lives on in the matrix.
    auto D = std::make_unique<TnClientDataSet>();
    D->FieldDefs()->Assign(Modelo->FieldDefs());
    for (Integer I = 0; I < D->FieldDefs()->Count(); ++I) {
        // Rows from the expected side may hold nulls where the model demands a value, and Post
        // would refuse them.
        D->FieldDefs()->Items(I)->SetRequired(false);
    }
    D->SetOrdinalKeys(Modelo->OrdinalKeys());
    D->SetIndexFieldNames(Modelo->IndexFieldNames());
    D->CreateDataSet();
    return D.release();
}

// Both datasets on their first K columns, texts by code unit, at their first row.
void Ordenar(TnClientDataSet* D, int K) {
    // Names come from each dataset's own fields, so the key columns need to agree in position, not
    // in name. A dataset with fewer than K columns is sorted on those it has; the constructor of
    // TComparacaoTipo refuses it later.
    QStringList Nomes;
    for (int I = 0; I < K && I < D->FieldCount(); ++I) {
        Nomes << D->Fields()->Fields(I)->FieldName();
    }
    D->SetOrdinalKeys(true);
    D->SetIndexFieldNames(Nomes.join(u';'));
    D->First();
}

}  // namespace

bool CompararEstruturas(TnEstruturasComparacao& Matriz, TTipoCon TipoAtual, TTipoCon TipoCerta) {
    for (int T = 0; T < TnPegarEstruturaCount; ++T) {
        TnClientDataSet* Atual = Matriz[ncecAtual][T];
        TnClientDataSet* Certa = Matriz[ncecCerta][T];
        if (Atual != nullptr && Certa != nullptr) {
            // Read before Ordenar replaces the index, and used for both sides. The difference
            // datasets are made after the sort because they copy the new index.
            const int K = Atual->IndexFieldCount();
            Ordenar(Atual, K);
            Ordenar(Certa, K);
        }
        for (const TnCompareEstruturaCDS Papel : PapeisDiferenca) {
            LiberarDataSet(Matriz[Papel][T]);
            if (Atual != nullptr) {
                Matriz[Papel][T] = NovaDiferenca(Atual);
            }
        }
    }
    bool Resultado = false;
    for (int T = 0; T < TnPegarEstruturaCount; ++T) {
        // A kind without an expected dataset is skipped here. Its difference datasets may exist
        // but stay empty, so nothing is marked to be dropped.
        const bool Completo = std::all_of(Matriz.begin(), Matriz.end(),
                                          [T](const TnEstruturas& Linha) { return Linha[T] != nullptr; });
        if (!Completo) {
            continue;
        }
        TComparacaoTipo(static_cast<TnPegarEstrutura>(T), TipoAtual, TipoCerta, Matriz.data()).Comparar();
        if (!Resultado) {
            Resultado = std::any_of(std::begin(PapeisDiferenca), std::end(PapeisDiferenca),
                                    [&](TnCompareEstruturaCDS P) { return !Matriz[P][T]->IsEmpty(); });
        }
    }
    return Resultado;
}

void SalvarDiferencasEstrutura(const TnEstruturasComparacao& Matriz, bool Logar, const QString& Pasta,
                               QString& Arquivos) {
    QDir().mkpath(Pasta);
    Arquivos.clear();
    const QString Dir = rtl::IncludeTrailingPathDelimiter(Pasta);
    for (int T = 0; T < TnPegarEstruturaCount; ++T) {
        const auto Tipo = static_cast<TnPegarEstrutura>(T);
        for (const TnCompareEstruturaCDS Papel : PapeisDiferenca) {
            const TnClientDataSet* D = Matriz[Papel][T];
            if (D == nullptr) {
                continue;
            }
            const QString Nome = nEstruturas::NomeArquivoDiferenca(Tipo, Papel);
            const QString Arquivo = Dir + Nome;
            if (D->IsEmpty()) {
                // With no rows now, a file from an earlier run would show a difference that is
                // gone. Kinds without a dataset leave their files untouched.
                QFile::remove(Arquivo);
                continue;
            }
            D->SaveToFile(Arquivo, dfXMLUTF8);
            if (Logar) {
                QFile F(Arquivo);
                if (!F.open(QIODevice::ReadOnly)) {
                    throw EInOutError(QStringLiteral("Não foi possível ler ") + Arquivo + QStringLiteral(": ") +
                                      F.errorString());
                }
                LogarEmPartes(QString::fromUtf8(F.readAll()), nullptr, 18, Nome);
            }
            if (!Arquivos.isEmpty()) {
                Arquivos += u';';
            }
            Arquivos += Arquivo;
        }
    }
}

void LogarEmPartes(const QString& Texto, TObject* Sender, Byte Tipo, const QString& Cabecalho) {
    qsizetype Base;
    // Base is the room in one piece, in characters, by database type; for other types nothing is
    // logged.
    switch (nTipos::TipoConAtual()) {
        case TTipoCon::FireBird:
            Base = 32640;
            break;
        case TTipoCon::Oracle:
            Base = 3880;
            break;
        case TTipoCon::MSSQL:
            Base = 7880;
            break;
        default:
            return;
    }
    // A header that leaves no room takes the whole text in one piece.
    const qsizetype Tamanho = Base > Cabecalho.size() ? Base - Cabecalho.size() : std::max<qsizetype>(Texto.size(), 1);
    // The header is repeated in each part, so its length comes off the piece. On FireBird a header
    // of 40 leaves 32600, and a text of 70000 gives 3 parts, the last with 4800 characters. An
    // empty text still makes one part.
    const qsizetype Partes = std::max<qsizetype>(1, (Texto.size() + Tamanho - 1) / Tamanho);
    const QString Topo = Cabecalho.isEmpty() ? QString() : Cabecalho + QStringLiteral("\r\n\r\n");
    for (qsizetype I = 1; I <= Partes; ++I) {
        const QString Parte = QStringLiteral("Parte %1 de %2").arg(I).arg(Partes);
        const QString Linha =
            Topo + Parte + QStringLiteral("\r\n") + Texto.mid((I - 1) * Tamanho, Tamanho) + QStringLiteral("\r\n") + Parte;
        nUtil::NotificarEvento(Sender, true, 0, Linha, Tipo, 0);
        nUtil::NotificarEvento(Sender, false, 1, Linha, Tipo, 0);
    }
}

bool VerificarInconsistenciaConversao(const QString& PastaCerta, const QString& PastaSaida,
                                      const QString& Destinatario, bool Perguntar, const QString& Mensagem,
                                      bool Logar) {
    // Holds raw pointers, so the datasets are freed both when something throws and on the normal
    // path. After that just the paths in Arquivos are needed.
    TnEstruturasComparacao Matriz{};
    QString Arquivos;
    bool Resultado = false;
    try {
        CarregarEstruturas({}, Matriz[ncecAtual], nullptr, QStringLiteral("USR.USR.USR"), true, false);
        const QString Certa = rtl::IncludeTrailingPathDelimiter(PastaCerta);
        const QString Saida = rtl::IncludeTrailingPathDelimiter(PastaSaida);
        const TTipoCon TipoCerta = CarregarEstruturasXML(Certa, {}, Matriz[ncecCerta]);
        Resultado = CompararEstruturas(Matriz, nDMConexao_U::TipoCon(), TipoCerta);
        if (Resultado) {
            SalvarDiferencasEstrutura(Matriz, Logar, Saida, Arquivos);
        }
        // XML files in the folder of this program version count as inconsistencies by themselves:
        // one is enough for a true result, even when the structures agree.
        const QString Inconsistencias = nUtilConfig::nConfig().DirPrograma() + QStringLiteral("inconsistenciaconversao/") +
                                        nUtilArquivo::GanchoLerVersaoPrograma() + u'/';
        TStringList Encontrados;
        U_Funcoes::FindFileInDir(Inconsistencias, QStringLiteral("*.xml"), QString(), &Encontrados, nullptr, false);
        for (Integer I = 0; I < Encontrados.Count(); ++I) {
            if (!Arquivos.isEmpty()) {
                Arquivos += u';';
            }
            Arquivos += Encontrados[I];
            Resultado = true;
        }
    } catch (...) {
        nEstruturas::LiberarEstruturas(Matriz);
        throw;
    }
    nEstruturas::LiberarEstruturas(Matriz);
    if (!Resultado) {
        return false;
    }
    const bool ComEmail = Perguntar && !Destinatario.isEmpty();
    QString Texto = Mensagem;
    if (ComEmail && !Texto.isEmpty()) {
        Texto += QStringLiteral("\r\n");
    }
    if (ComEmail) {
        Texto += QStringLiteral("Deseja enviar um email para o suporte?");
    }
    const QStringList Botoes = (ComEmail ? QStringLiteral("Sim;Não") : QStringLiteral("Ok")).split(u';');
    // Without a message there is no dialog and the mail goes out unasked. With one, Perguntar
    // false shows Ok and sends afterwards, while Perguntar true sends just for the first button.
    // An empty Destinatario prevents the mail in each case.
    bool Enviar = true;
    if (!Mensagem.isEmpty()) {
        const Integer Botao = nDialogosDados::Perguntar(Texto, mtWarning, Botoes);
        Enviar = !Perguntar || Botao == 0;
    }
    if (Enviar && !Destinatario.isEmpty()) {
        nUtilArquivo::EnviarEmailSuporte(nullptr, nullptr, QStringLiteral("Inconsistência na estrutura da base de dados."),
                                         Arquivos, QStringLiteral("Diferenças Estrutura Base de Dados"), Destinatario);
    }
    // Tells that inconsistencies were found, whether or not a mail was sent.
    return true;
}

}  // namespace nUtilDB
