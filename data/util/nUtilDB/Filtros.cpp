/*
 * Turns the texts typed into field frames into one condition string, for SQL or for a dataset
 * filter. MontarFiltro walks the frames in order: a lookup field first goes through TJuncoes,
 * which records the needed joins and gives the field expression, then Condicao turns expression
 * and text into a condition that the event may change or drop. TnMontarJoin carries the result
 * through the walk and may already hold entries from an earlier call. The remaining functions are
 * independent text builders for index prefixes, null comparisons and company lists.
 */
#include "data/util/nUtilDB/Filtros.h"

#include <QSet>
#include <memory>

#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtilArquivo/Arquivos.h"
#include "core/nUtilSQLToken_U.h"
#include "core/nUtil/TiposCampo.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDataSetHelper_U.h"
#include "data/datasets/nUtilVariants.h"
#include "data/util/nFraControleIntf.h"
#include "data/util/nUtilDB/AbrirSQL.h"
#include "data/util/nUtilDB/Catalogo.h"
#include "data/util/nUtilDB/Inclusao.h"
#include "platform/db/Fields.h"
#include "platform/db/Params.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variant.h"

namespace nUtilDB {
namespace {

// Keeps the entries of the parallel join lists apart. The constructor of TJuncoes splits by the
// same text that Adicionar joins with, so the two must stay equal.
const QString Separador = QStringLiteral("{__Separador__}");

void Acrescentar(QString& Lista, const QString& Item, const QString& Entre) {
    Lista = Lista.isEmpty() ? Item : Lista + Entre + Item;
}

QString Crc(const QString& Texto) {
    return nUtilArquivo::CRC16Texto(Texto);
}

// The lookup joins of one filter: entries appended to the record, each joined table under an
// alias no other entry has.
class TJuncoes {
public:
    // Takes over the aliases already in the record, lower-cased, so that a second MontarFiltro on
    // the same record cannot give a new join an alias in use.
    explicit TJuncoes(TnMontarJoin& Join) : FJoin(Join) {
        for (const QString& A : Join.AliasMaster.split(Separador, Qt::SkipEmptyParts)) {
            FUsados.insert(A.toLower());
        }
    }

    // Adds the entries of lookup field F joined to the side AliasLado and gives its field
    // expression: one coalesce term per result field, nested lookups through their own entries.
    QString Juntar(TField* F, const QString& AliasLado) {
        TDataSet* L = F->LookupDataSet();
        const QStringList Nomes = rtl::UpperCase(F->LookupResultField()).split(u';');
        // The alias comes from the result field names, so two lookups showing the same fields get
        // the same base; Unico then tells them apart.
        const QString Alias = Unico(QStringLiteral("t_m_") + Crc(Nomes.join(u'_')));
        if (L != nullptr) {
            Adicionar(F, L, Alias, AliasLado);
        }
        QStringList Termos;
        for (const QString& Nome : Nomes) {
            // A result field can itself be a lookup of the lookup dataset. It is joined to this
            // entry's alias instead of AliasLado, so the chain follows the nesting. The test
            // against F stops a field that finds itself from recursing without end.
            TField* Aninhado = L != nullptr ? L->FindField(Nome) : nullptr;
            if (Aninhado != nullptr && Aninhado->Lookup() && Aninhado != F) {
                Termos << Juntar(Aninhado, Alias);
            } else {
                // Without coalesce a single null column would make the whole concatenation null,
                // and the condition would miss the row.
                Termos << QStringLiteral("coalesce(") + Alias + u'.' + Nome + QStringLiteral(", '')");
            }
        }
        return Termos.join(QStringLiteral(" || ' ' || "));
    }

private:
    // The first use keeps the base name, the next ones get "_2", "_3" and so on. Names are
    // compared in lower case, and the chosen one is reserved at once, before nested lookups ask
    // for theirs.
    QString Unico(const QString& Base) {
        QString Alias = Base;
        for (int N = 2; FUsados.contains(Alias.toLower()); ++N) {
            Alias = Base + u'_' + QString::number(N);
        }
        FUsados.insert(Alias.toLower());
        return Alias;
    }

    // Appends one entry to each of the five lists. They are read by position, so an entry is added
    // to every list even when its text is empty.
    void Adicionar(TField* F, TDataSet* L, const QString& Alias, const QString& AliasLado) {
        const QString Comando = ComandoDoDataSet(L);
        // When a table module owns the lookup dataset, its primary key is used in place of the key
        // named by the field.
        auto* DM = dynamic_cast<TnDMClientDataSet*>(L->Owner());
        // "~": the module declares no key.
        QString Declarada = DM != nullptr ? DM->ChavePrimaria() : F->LookupKeyFields();
        if (DM != nullptr && Declarada == u"~") {
            Declarada.clear();
        }
        // Key columns and the field's own columns pair up by position: the first of Chave is
        // compared with the first of Proprios.
        const QStringList Chave = Declarada.split(u';');
        const QStringList Proprios = F->KeyFields().split(u';');
        QStringList Mestres;
        QStringList Lado;
        if (!Comando.toLower().contains(QStringLiteral("t_t."))) {
            Mestres = Chave;
            Lado = Proprios;
        } else {
            // With a "t_t." alias in the command, only key columns that resolve to that main table
            // can join, since MasterTables names just the one table. Each dropped column takes its
            // partner along, which keeps the pairs aligned; value(I) gives an empty name when
            // Proprios is shorter.
            for (qsizetype I = 0; I < Chave.size(); ++I) {
                if (nUtil::PegarCampoComAlias(Chave[I], Comando).toLower().startsWith(QStringLiteral("t_t."))) {
                    Mestres << Chave[I];
                    Lado << Proprios.value(I);
                }
            }
        }
        // Every entry has an alias, so an empty alias list means no entry yet.
        const bool Primeira = FJoin.AliasMaster.isEmpty();
        // Primeira is captured before any list changes. Testing each list for emptiness instead
        // would lose an empty first entry, and reading AliasMaster again after its own append
        // would put a separator before the first entry of the last two lists.
        const auto Mais = [Primeira](QString& Lista, const QString& Item) {
            Lista = Primeira ? Item : Lista + Separador + Item;
        };
        Mais(FJoin.MasterTables, nUtilSQLToken_U::PegarTabelaSQL(Comando));
        Mais(FJoin.MasterFields, Mestres.join(u';'));
        Mais(FJoin.AliasMaster, Alias);
        Mais(FJoin.IndexFieldNames, Lado.join(u';'));
        Mais(FJoin.Alias, AliasLado);
    }

    TnMontarJoin& FJoin;
    QSet<QString> FUsados;
};

bool EhFrameLista(const TnFieldDefinicao* D) {
    return D->LinkLookupMultiSelecao() || D->TipoControle() == ntcComboBox || D->TipoControle() == ntcCheckListBox;
}

// The definition's data type wins over the column type: a month-year or day-month field, for
// example, needs its own date form whatever the column holds. Types not listed fall back to the
// column's type.
TnpqTypeInclusionExV TipoInclusao(const TnFieldDefinicao* D, const TField* F) {
    switch (D->TipoData()) {
        case ntdDiaMes:
            return tiDateDD_MM_ATUAL;
        case ntdMesAno:
            return tiDate01_MM_AAAA;
        case ntdAno:
        case ntdMinutoParaHoras:
        case ntdMinutoPara2Horas:
        case ntdMinutoParaHorasCent:
        case ntdCodigoCFOP:
            return tiNumeric;
        default:
            break;
    }
    return GanchoFieldTypeToTypeInclusion(F->DataType());
}

// A date, time or time stamp typed in the user's format settings; EConvertError otherwise.
QVariant LerDataHora(const QString& Texto, TFieldType Tipo) {
    TDateTime Valor;
    bool Ok = false;
    const char* Nome = "Data ";
    if (Tipo == ftDate) {
        Ok = rtl::TryStrToDate(Texto, Valor);
    } else if (Tipo == ftTime) {
        Nome = "Time ";
        Ok = rtl::TryStrToTime(Texto, Valor);
    } else {
        Nome = "TimeStamp ";
        Ok = rtl::TryStrToDateTime(Texto, Valor);
    }
    if (!Ok) {
        throw EConvertError(QStringLiteral("MontarFiltro: ") + QLatin1String(Nome) + u'"' + Texto +
                            QStringLiteral("\" inválida."));
    }
    return rtl::VarFromDateTime(Valor);
}

// Builds the condition of one frame. List frames are tested first, so a date field shown as a list
// goes to the hook with its whole text instead of failing as a single date. Then come dates, then
// text with LIKE, and equality for what remains.
QString Condicao(const TnFieldDefinicao* D, TField* F, const QString& Expressao, const QString& Texto,
                 const QString& Coringa, bool ModoSQL) {
    if (EhFrameLista(D)) {
        if (!GanchoFilterInterval.Atribuido()) {
            throw Exception(QStringLiteral("MontarFiltro: filtro de intervalo não disponível."));
        }
        return rtl::Trim(GanchoFilterInterval({Expressao}, Texto, {TipoInclusao(D, F)}, false, 0, -1, !ModoSQL));
    }
    const TFieldType Tipo = D->TipoDadoOriginal();
    // The literal follows the definition's original type, while the choice of LIKE further down
    // follows the field's own data type.
    const auto Literal = [&](const QVariant& Valor) {
        return ModoSQL ? nUtil::ValorParaSQLPorTipo(Valor, Tipo) : nUtil::ValorParaFiltroPorTipo(Valor, Tipo);
    };
    if (Tipo == ftDate || Tipo == ftTime || Tipo == ftTimeStamp) {
        return Expressao + QStringLiteral(" = ") + Literal(LerDataHora(Texto, Tipo));
    }
    QString Valor = Texto;
    const bool Cadeia = nUtil::EhTipoString(F->DataType());
    // A backslash escapes in the LIKE of dataset filters and of PostgreSQL; other servers take it
    // as it is, unless an ESCAPE clause is needed for a typed "%" or "_".
    const bool BarraEscapa = !ModoSQL || nDMConexao_U::TipoCon() == TTipoCon::PostgreSQL;
    const bool ComEscape = Cadeia && !BarraEscapa && (Valor.contains(u'%') || Valor.contains(u'_'));
    if (BarraEscapa || ComEscape) {
        Valor.replace(u'\\', QStringLiteral("\\\\"));
    }
    // Typed "%" and "_" are literal; only the accents stand for any letter.
    if (Cadeia && (BarraEscapa || ComEscape)) {
        Valor.replace(u'%', QStringLiteral("\\%"));
        Valor.replace(u'_', QStringLiteral("\\_"));
    }
    // Runs after the escaping, so the "_" put in place of an accented letter stays a wildcard
    // while a typed one is literal: "São_1" becomes "São\_1" and then "S_o\_1".
    Valor = TrocarAcentosPorCoringa(Valor);
    if (Cadeia) {
        // A value that neither case conversion changes has no letters, so upper() is left out:
        // "123" gives (X) like ('%123%'), "abc" gives upper(X) like upper('%abc%').
        const QString U = Valor.toUpper() != Valor || Valor.toLower() != Valor ? QStringLiteral("upper") : QString();
        return U + u'(' + Expressao + QStringLiteral(") like ") + U + u'(' +
               Literal(Coringa + Valor + u'%') + u')' + (ComEscape ? QStringLiteral(" escape '\\'") : QString());
    }
    return Expressao + QStringLiteral(" = ") + Literal(Valor);
}

}  // namespace

QString ComandoDoDataSet(TDataSet* DataSet) {
    // The dataset must not be null. A client dataset with an empty command text falls through to
    // the query of its owner.
    if (auto* C = dynamic_cast<TClientDataSet*>(DataSet); C != nullptr && !C->CommandText().isEmpty()) {
        return C->CommandText();
    }
    if (auto* DM = dynamic_cast<TnDMClientDataSet*>(DataSet->Owner())) {
        return DM->nSQLDataSet->CommandText();
    }
    return QString();
}

void MontarFiltro(TnMontarJoin& Join, const QList<InFraControle*>& Frames, InFraControle*& Ultimo,
                  InFraControle* Parada, bool SemCoringaInicial, const QString& SQL, bool ModoSQL,
                  const TnMontarFiltroEvento& Evento) {
    Ultimo = nullptr;
    const QString Coringa = SemCoringaInicial ? QString() : QStringLiteral("%");
    TJuncoes Juncoes(Join);
    for (InFraControle* Frame : Frames) {
        if (Frame == nullptr) {
            continue;
        }
        const QString Texto = Frame->Text();
        if (Texto.isEmpty()) {
            continue;
        }
        // Set before the condition is built, so when a text cannot be read and an exception leaves
        // the walk, Ultimo already points to the frame at fault.
        Ultimo = Frame;
        TField* F = Frame->FieldValido();
        const TnFieldDefinicao* D = Frame->FieldDefinicaoValido();
        QString Expressao = F->FieldName();
        // The joins are recorded in both modes, but only SQL needs the expression over their
        // aliases; a dataset filter keeps the bare name of the lookup field.
        if (F->Lookup()) {
            const QString Termos = Juncoes.Juntar(F, QStringLiteral("t_t"));
            if (ModoSQL) {
                Expressao = Termos;
            }
        } else if (ModoSQL) {
            Expressao = nUtil::PegarCampoComAlias(F->FieldName(), SQL);
            // A field the text does not name comes with "t_t.*" from the main table.
            if (Expressao == F->FieldName() && SQL.contains(QStringLiteral("t_t.*"), Qt::CaseInsensitive)) {
                Expressao = QStringLiteral("t_t.") + Expressao;
            }
        }
        QString Cond = Condicao(D, F, Expressao, Texto, Coringa, ModoSQL);
        // The event may rewrite Cond in place. Dropping the condition does not take back the joins
        // that Juntar has already appended for this frame.
        if (Evento && !Evento(Frame, Expressao, Cond, ModoSQL)) {
            Cond.clear();
        }
        if (!Cond.isEmpty()) {
            Acrescentar(Join.Filtro, Cond, QStringLiteral(" and "));
        }
        // Tested last, so the condition of Parada itself is part of the filter.
        if (Frame == Parada) {
            break;
        }
    }
}

QString MontarFiltroDlg(const QList<InFraControle*>& Frames, InFraControle*& Ultimo, InFraControle* Parada,
                        bool SemCoringaInicial, const QString& SQL, bool ModoSQL, const TnMontarFiltroEvento& Evento) {
    // The join lists live in this local record and are discarded with it; the caller gets the
    // conditions alone.
    TnMontarJoin Join;
    MontarFiltro(Join, Frames, Ultimo, Parada, SemCoringaInicial, SQL, ModoSQL, Evento);
    return Join.Filtro;
}

QString MontarFiltroIndiceAnterior(TField* Campo, TField* Origem) {
    TDataSet* DataSet = Campo->DataSet();
    QStringList Partes;
    const Integer N = TnDataSetHelper::GetIndexFieldCount(DataSet);
    for (Integer I = 0; I < N; ++I) {
        TField* Indice = TnDataSetHelper::GetIndexField(DataSet, I);
        // Compared by pointer, so Campo must be the dataset's own field object. With index A;B;C
        // and Campo C the result covers A and B; with Campo A it is empty, the same as for a field
        // outside the index.
        if (Indice == Campo) {
            return Partes.join(QStringLiteral(" and "));
        }
        const TField* Valor =
            Origem != nullptr ? Origem->DataSet()->FieldByName(Indice->FieldName()) : Indice;
        Partes << Indice->FieldName() + (Valor->IsNull() ? QStringLiteral(" is null")
                                                         : QStringLiteral("=") + nUtil::CampoParaSQL(Valor, QString(), false));
    }
    return QString();
}

QString CorrigirIgualNull(const QString& SQL) {
    QString R;
    R.reserve(SQL.size());
    bool Aspas = false;
    for (qsizetype I = 0; I < SQL.size(); ++I) {
        const QChar C = SQL.at(I);
        // A doubled quote inside a literal flips the flag twice and so leaves it as it was.
        if (C == u'\'') {
            Aspas = !Aspas;
        } else if (!Aspas && C == u'=' && !(I > 0 && QStringLiteral("<>!").contains(SQL.at(I - 1)))) {
            // At most one blank is skipped: "=  null" with two blanks stays as written.
            qsizetype J = I + 1;
            if (J < SQL.size() && SQL.at(J) == u' ') {
                ++J;
            }
            const qsizetype Fim = J + 4;
            // The character after the word must not continue a name, so "=nullable" and "=null_x"
            // are copied unchanged.
            const bool Palavra = Fim <= SQL.size() && SQL.mid(J, 4).compare(QStringLiteral("null"), Qt::CaseInsensitive) == 0 &&
                                 !(Fim < SQL.size() && (SQL.at(Fim).isLetterOrNumber() || SQL.at(Fim) == u'_'));
            if (Palavra) {
                if (!R.endsWith(u' ')) {
                    R += u' ';
                }
                R += QStringLiteral("is null");
                I = Fim - 1;
                continue;
            }
        }
        R += C;
    }
    return R;
}

QString PegarEmpresasGrupoProc(Integer Grupo, const QString& Empresas, bool ErroSeNaoAchar) {
    if (Grupo == 0) {
        const QString Lista = rtl::Trim(Empresas);
        // The text is returned as the caller gave it, apart from the trimming, so each character
        // is checked: "1, 2;5" passes, a quote or a letter throws. An empty list passes and comes
        // back empty.
        for (const QChar C : Lista) {
            if (!(C >= u'0' && C <= u'9') && C != u' ' && C != u',' && C != u';' && C != u'.') {
                throw Exception(QStringLiteral("PegarEmpresasGrupoProc: lista de empresas inválida: ") + Empresas);
            }
        }
        return Lista;
    }
    TParams Params;
    Params.CreateParam(ftInteger, QStringLiteral("CodigoGrupoProc"), ptInput)->SetAsInteger(Grupo);
    TDataSet* DataSet =
        AbrirSQLParams(QStringLiteral("GrupoEmpresa01"), &Params, true, false, -1, QString(), nullptr, true);
    QVariantList Valores;
    // The values are copied out first, so the dataset can be released on both paths before the
    // result is judged and an exception for a missing group leaves nothing open.
    try {
        TField* Campo = DataSet->FieldByName(QStringLiteral("CodigoEmpresaProc"));
        for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
            Valores << Campo->Value();
        }
    } catch (...) {
        LiberarDataSet(DataSet);
        throw;
    }
    LiberarDataSet(DataSet);
    if (Valores.isEmpty()) {
        if (ErroSeNaoAchar) {
            throw Exception(QStringLiteral("Grupo de processamento não encontrado: ") + QString::number(Grupo));
        }
        return QStringLiteral("0");
    }
    QVariant Lista = Valores;
    return nUtilVariants::MontarInclusao(Lista);
}

}  // namespace nUtilDB
