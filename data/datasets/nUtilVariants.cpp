/*
 * Sorts variant arrays in place, writes them out as filter text and rewrites parameter values into
 * day-first dates and comma-decimal numbers. MontarInclusao drives the array half: OrdenarVariant
 * orders the caller's array through a callback that both compares and exchanges, then TInclusao
 * joins the sorted elements, folding consecutive numbers into ranges. Sorting must come first,
 * since a range is only recognised between neighbours. The parameter half works on the value's
 * text and picks its rules by field type, with the date parsers shared between
 * NormalizarValorParam and VariantParaTextoParam. No state outlives a call, but the array passed
 * in stays sorted afterwards.
 */
#include "data/datasets/nUtilVariants.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <utility>

#include "core/nUtil/Datas.h"
#include "core/nUtil/LiteraisSQL.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variant.h"

namespace nUtilVariants {

namespace {

// Direct access to the elements of a one- or two-dimensional array (row-major, as the platform
// keeps them): sorting reads them millions of times and exchanges them in place, which keeps the
// element types and the count.
struct TElementos {
    // Borrows pointers into V and copies nothing, so V must outlive this object. Build a new one
    // after V may have been written to, because an exchange can detach its storage.
    explicit TElementos(const QVariant& V) {
        if (V.metaType() == QMetaType::fromType<QVariantList>()) {
            Itens = static_cast<const QVariantList*>(V.constData());
            Colunas = 1;
            return;
        }
        if (V.metaType() == QMetaType::fromType<TVarArray>()) {
            const auto* A = static_cast<const TVarArray*>(V.constData());
            Itens = &A->Items;
            Baixo = A->Bounds.value(0).LowBound;
            if (A->Bounds.size() > 1) {
                BaixoColuna = A->Bounds[1].LowBound;
                Colunas = A->Bounds[1].HighBound - A->Bounds[1].LowBound + 1;
            }
            return;
        }
        rtl::VarArrayLowBound(V, 1);  // the platform's error for a value that is not an array
    }

    // Element (Linha, Coluna) of a two-dimensional array, element Linha of one dimension.
    qsizetype Posicao(Integer Linha, Integer Coluna) const {
        // With rows from 1 and columns 0..1, element (2, 1) is (2 - 1) * 2 + (1 - 0) = 3. The
        // column is checked on its own because one past the last would otherwise land silently in
        // the next row.
        const qsizetype P = qsizetype(Linha - Baixo) * Colunas + (Coluna - BaixoColuna);
        if (Linha < Baixo || Coluna < BaixoColuna || Coluna - BaixoColuna >= Colunas || P >= Itens->size())
            throw EVariantBadIndexError(QStringLiteral("Índice de array variante fora dos limites"));
        return P;
    }
    const QVariant& Item(Integer Linha, Integer Coluna) const { return (*Itens)[Posicao(Linha, Coluna)]; }

    const QVariantList* Itens = nullptr;
    Integer Baixo = 0;
    Integer BaixoColuna = 0;
    Integer Colunas = 1;
};

// Anything that is not a QVariantList is taken to be a TVarArray without a check. The callbacks
// build a TElementos on the same value first, which rejects other types. Calling data() detaches a
// shared value, so other holders keep their order.
QVariantList& ItensEditaveis(QVariant& V) {
    if (V.metaType() == QMetaType::fromType<QVariantList>())
        return *static_cast<QVariantList*>(V.data());
    return static_cast<TVarArray*>(V.data())->Items;
}

void Trocar(QVariant& V, qsizetype A, qsizetype B) {
    if (A != B) {
        QVariantList& Itens = ItensEditaveis(V);
        std::swap(Itens[A], Itens[B]);
    }
}

// The pending range First..Last of folded values, or the plain list of literals.
class TInclusao {
public:
    explicit TInclusao(bool Agrupar) : FAgrupar(Agrupar) {}

    // Grouping needs ascending input. Sorted 1, 2, 3, 5, 5 yields the range 1 to 3, then 5 twice:
    // a duplicate is not the successor of the last value, so it closes the range and starts
    // another. With grouping off, values are written at once and nothing is pending.
    void Adicionar(const QVariant& Valor) {
        if (!FAgrupar) {
            Escrever(Valor);
            return;
        }
        if (FQuantos > 0 && rtl::VarEquals(Valor, rtl::VarAdd(FUltimo, 1))) {
            FUltimo = Valor;
            ++FQuantos;
            return;
        }
        Fechar();
        FPrimeiro = Valor;
        FUltimo = Valor;
        FQuantos = 1;
    }
    // Writes the pending range.
    void Fechar() {
        if (FQuantos == 0)
            return;
        Escrever(FPrimeiro);
        // Appended directly rather than through AdicionarTexto, so both ends of the range remain
        // one item with no semicolon between them.
        if (FQuantos > 1)
            FTexto += QStringLiteral("..") + nUtil::ValorParaFiltro(FUltimo);
        FQuantos = 0;
    }
    void AdicionarTexto(const QString& Texto) {
        // Counts the parts instead of testing the text for emptiness, so an empty first part still
        // gets its separator.
        if (FPartes++ > 0)
            FTexto += u';';
        FTexto += Texto;
    }
    const QString& Texto() const { return FTexto; }

private:
    void Escrever(const QVariant& Valor) { AdicionarTexto(nUtil::ValorParaFiltro(Valor)); }

    bool FAgrupar;
    QString FTexto;
    QVariant FPrimeiro;
    QVariant FUltimo;
    Int64 FQuantos = 0;
    Int64 FPartes = 0;
};

template <class T>
Integer TresVias(const T& A, const T& B) {
    return A < B ? -1 : (B < A ? 1 : 0);
}

// CompareVariant, answering same-typed integers and texts directly (what it answers for them)
// since sorting asks it millions of times.
Integer Comparar(const QVariant& A, const QVariant& B) {
    const int Tipo = A.typeId();
    // The casts below are valid only because both stored types are the same. An int against a
    // 64-bit integer takes the general path.
    if (Tipo == B.typeId()) {
        switch (Tipo) {
            case QMetaType::Int:
                return TresVias(*static_cast<const int*>(A.constData()), *static_cast<const int*>(B.constData()));
            case QMetaType::LongLong:
                return TresVias(*static_cast<const qlonglong*>(A.constData()),
                                *static_cast<const qlonglong*>(B.constData()));
            case QMetaType::QString:
                return TresVias(QString::compare(*static_cast<const QString*>(A.constData()),
                                                 *static_cast<const QString*>(B.constData()), Qt::CaseSensitive),
                                0);
            default:
                break;
        }
    }
    return CompareVariant(A, B);
}

bool Separador(QChar C) {
    return C == u'-' || C == u'/';
}

// "yyyy-mm-dd hh:nn:ss" as "dd/mm/yyyy hh:mm:ss"; empty when it does not parse.
QString DataHoraIso(const QString& Texto) {
    // The length is tested first so that the fixed positions exist.
    if (Texto.size() != 19 || Texto[4] != u'-' || Texto[7] != u'-' || Texto[10] != u' ' || Texto[13] != u':' ||
        Texto[16] != u':')
        return QString();
    const QDateTime D = QDateTime::fromString(Texto, Qt::ISODate);
    return D.isValid() ? D.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) : QString();
}

// A 10-character ISO date as "dd/mm/yyyy"; empty when it does not parse.
QString DataIso(const QString& Texto) {
    const QDate D = QDate::fromString(Texto, Qt::ISODate);
    return D.isValid() ? D.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// The date rules of NormalizarValorParam.
QVariant NormalizarData(const QVariant& V, const QString& Texto, const QString& ANome) {
    // Later rules override earlier ones, and text that matches none leaves the value as it came.
    QVariant Resultado = V;
    if (Texto.size() == 10 && Separador(Texto[4]) && Separador(Texto[7])) {
        const QString Data = DataIso(Texto);
        if (!Data.isEmpty())
            Resultado = Data;
    }
    // Only the separators change here; the day and month are not validated.
    if (Texto.size() == 10 && Texto[2] == u'-' && Texto[5] == u'-')
        Resultado = QString(Texto).replace(u'-', u'/');
    if (ANome == QLatin1String("DICANO")) {
        QString Ano = Texto;
        // The year is cut from either order: "2024-03-05" has a separator at index 4 and gives its
        // first four characters, "05/03/2024" has one at index 5 and gives the four from index 6.
        // Shorter text is taken whole.
        if (Ano.size() > 4) {
            if (Separador(Ano[4]))
                Ano = Ano.left(4);
            else if (Ano.size() > 5 && Separador(Ano[5]))
                Ano = Ano.mid(6, 4);
        }
        if (!Ano.isEmpty()) {
            // A bare cast to Word would wrap 70000 to 4464, an acceptable year; clamping makes it
            // 65535, which is refused.
            const Integer N = rtl::StrToInt(Ano);
            // Out of Word's range stays out of range (EncodeDate raises for it).
            rtl::EncodeDate(static_cast<Word>(std::clamp(N, 0, 65535)), 1, 1);
            Resultado = QStringLiteral("01/01/%1").arg(N, 4, 10, QLatin1Char('0'));
        }
    }
    // Comes last so that empty text ends as Null whatever the parameter's name.
    if (Texto.isEmpty())
        Resultado = rtl::Null();
    return Resultado;
}

}  // namespace

Integer CompararValorSimples(const QVariant& A, const QVariant& B) {
    return CompareVariant(A, B);
}

// Quicksort over the inclusive range L..R that knows positions only; Dados is handed to the
// callback untouched. Equal elements may change their relative order.
void OrdenarVariant(QVariant& V, const QVariant& Dados, Integer L, Integer R, const TCompararTrocar& Comparar) {
    if (R < L)
        return;
    do {
        Integer I = L;
        Integer J = R;
        // Summed in 64 bits so that large bounds cannot overflow.
        Integer P = static_cast<Integer>((Int64(L) + R) / 2);
        do {
            // The pivot itself stops both scans, so the callback must order consistently or a scan
            // can run out of the range.
            while (Comparar(V, Dados, I, P, false) < 0)
                ++I;
            while (Comparar(V, Dados, J, P, false) > 0)
                --J;
            if (I <= J) {
                Comparar(V, Dados, I, J, true);
                // The pivot is tracked by position, so it must follow its element when exchanged.
                // Sorting 3, 1, 2 starts with P = 1; exchanging positions 0 and 1 moves the 1 to
                // the front, and P becomes 0.
                if (P == I)
                    P = J;
                else if (P == J)
                    P = I;
                ++I;
                --J;
            }
        } while (I <= J);
        // The smaller part recursively, the larger one in this loop.
        if (Int64(J) - L < Int64(R) - I) {
            // Recursing only into the smaller part keeps the depth near log2 of the count even
            // when the pivots split badly.
            if (L < J)
                OrdenarVariant(V, Dados, L, J, Comparar);
            L = I;
        } else {
            if (I < R)
                OrdenarVariant(V, Dados, I, R, Comparar);
            R = J;
        }
    } while (L < R);
}

// For one dimension only: in a two-dimensional array it would exchange just the first column and
// tear the rows apart.
Integer CompararTrocarElementos(QVariant& V, const QVariant&, Integer I, Integer J, bool Trocar) {
    const TElementos E(V);
    if (Trocar) {
        // Qualified because the parameter Trocar hides the function.
        nUtilVariants::Trocar(V, E.Posicao(I, E.BaixoColuna), E.Posicao(J, E.BaixoColuna));
        return 0;
    }
    return Comparar(E.Item(I, E.BaixoColuna), E.Item(J, E.BaixoColuna));
}

// Dados holds the first and last column. Rows compare column by column, so (1, 5) comes after (1,
// 3). The span must cover every column, since cells outside it stay behind when rows are
// exchanged.
Integer CompararTrocarLinhas(QVariant& V, const QVariant& Dados, Integer I, Integer J, bool Trocar) {
    const Integer C1 = rtl::VarToInt(rtl::VarArrayGet(Dados, {0}));
    const Integer C2 = rtl::VarToInt(rtl::VarArrayGet(Dados, {1}));
    const TElementos E(V);
    if (Trocar) {
        for (Integer C = C1; C <= C2; ++C)
            nUtilVariants::Trocar(V, E.Posicao(I, C), E.Posicao(J, C));
        return 0;
    }
    for (Integer C = C1; C <= C2; ++C) {
        const Integer R = Comparar(E.Item(I, C), E.Item(J, C));
        if (R != 0)
            return R;
    }
    return 0;
}

QString MontarInclusao(QVariant& V) {
    if (rtl::VarIsNull(V))
        return QString();
    const Integer Dimensoes = rtl::VarArrayDimCount(V);
    if (Dimensoes > 2)
        throw Exception(QStringLiteral("MontarInclusao: Só pode ser menos que duas dimenções."));
    const Integer L = rtl::VarArrayLowBound(V, 1);
    const Integer H = rtl::VarArrayHighBound(V, 1);
    if (H < L)
        return QString();
    if (Dimensoes == 1) {
        OrdenarVariant(V, QVariant(), L, H, CompararTrocarElementos);
        // Built after the sort, whose exchanges may have moved the storage.
        const TElementos E(V);
        // The lowest element alone decides whether ranges are folded for the whole list.
        TInclusao Inclusao(rtl::VarIsNumeric(E.Item(L, 0)));
        for (Integer I = L; I <= H; ++I)
            Inclusao.Adicionar(E.Item(I, 0));
        Inclusao.Fechar();
        return Inclusao.Texto();
    }
    const Integer C1 = rtl::VarArrayLowBound(V, 2);
    const Integer C2 = rtl::VarArrayHighBound(V, 2);
    if (C2 < C1)
        return QString();
    OrdenarVariant(V, rtl::VarArrayOf({C1, C2}), L, H, CompararTrocarLinhas);
    const TElementos E(V);
    // A single column is written like a plain list, ranges included, without parentheses.
    if (C1 == C2) {
        TInclusao Inclusao(rtl::VarIsNumeric(E.Item(L, C1)));
        for (Integer I = L; I <= H; ++I)
            Inclusao.Adicionar(E.Item(I, C1));
        Inclusao.Fechar();
        return Inclusao.Texto();
    }
    TInclusao Inclusao(false);
    for (Integer I = L; I <= H; ++I) {
        // Needs no Fechar, as nothing is pending without grouping. Rows (1, 5) and (1, 3) come out
        // as (1;3);(1;5) when the literals are plain digits.
        TInclusao Linha(false);
        for (Integer C = C1; C <= C2; ++C)
            Linha.Adicionar(E.Item(I, C));
        Inclusao.AdicionarTexto(u'(' + Linha.Texto() + u')');
    }
    return Inclusao.Texto();
}

QVariant NormalizarValorParam(const QVariant& V, TFieldType ATipo, TnTipoData ATipoData, const QString& ANome) {
    const QString Texto = rtl::VarToStr(V);
    switch (ATipo) {
        case ftUnknown:
        case ftDate:
        case ftDateTime:
            return NormalizarData(V, Texto, ANome);
        case ftTimeStamp: {
            const QString DataHora = DataHoraIso(Texto);
            if (!DataHora.isEmpty())
                return DataHora;
            // Handles day-first text: "05-03-2024 14:07:09" becomes "05/03/2024 14:07:09". The
            // empty name keeps the DICANO rule out.
            if (Texto.size() == 19 && Texto[2] == u'-' && Texto[5] == u'-' && Texto[10] == u' ')
                return rtl::VarToStr(NormalizarData(V, Texto.left(10), QString())) + u' ' + Texto.mid(11);
            return V;
        }
        case ftFloat:
        case ftBCD:
        case ftFMTBcd: {
            QString Numero;
            for (const QChar C : Texto)
                if (C.isDigit() || C == u',' || C == u'-' || C == u'.')
                    Numero += C;
            // With both marks present the dots are thousands separators: "1.234,56" becomes
            // "1234,56". A dot alone is the decimal mark, so "1234.56" also becomes "1234,56".
            if (Numero.contains(u'.') && Numero.contains(u','))
                Numero.remove(u'.');
            else
                Numero.replace(u'.', u',');
            return Numero;
        }
        case ftSmallint:
        case ftInteger:
        case ftLargeint: {
            // Runs before the Null test, so for these kinds Null and empty text count as "0".
            if ((ATipo == ftInteger || ATipo == ftLargeint) &&
                (ATipoData == ntdMinutoParaHoras || ATipoData == ntdMinutoPara2Horas ||
                 ATipoData == ntdMinutoParaHorasCent))
                return nUtil::CompletarTipoData(ATipoData, Texto.isEmpty() ? QStringLiteral("0") : Texto);
            if (rtl::VarIsNull(V))
                return V;
            QString Digitos;
            for (const QChar C : Texto)
                if (C >= u'0' && C <= u'9')
                    Digitos += C;
            // Text without digits, a lone minus included, becomes Null.
            if (Digitos.isEmpty())
                return rtl::Null();
            return Texto.startsWith(u'-') ? u'-' + Digitos : Digitos;
        }
        case ftString:
        case ftWideString:
            return QString(Texto).replace(QStringLiteral("&nbsp"), QStringLiteral(" "));
        default:
            return V;
    }
}

QString VariantParaTextoParam(const QVariant& V) {
    QString Texto = rtl::VarToStr(V);
    if (Texto.size() == 10 && Texto[4] == u'-' && Texto[7] == u'-') {
        const QString Data = DataIso(Texto);
        if (!Data.isEmpty())
            Texto = Data;
    }
    const QString DataHora = DataHoraIso(Texto);
    if (!DataHora.isEmpty())
        Texto = DataHora;
    if (Texto.contains(u',')) {
        // Dots are dropped only if the result parses as a number, so "1.234,56" becomes "1234,56"
        // while a sentence with a comma keeps its dots. The parsed number itself is not used.
        const QString SemMilhar = QString(Texto).remove(u'.');
        double Numero = 0;
        if (rtl::TryStrToFloat(SemMilhar, Numero))
            Texto = SemMilhar;
    }
    return Texto;
}

QString VarToStrSeparado(const QVariant& V, const QString& ASeparador) {
    return nUtil::nVarToStr(V, ASeparador);
}

}  // namespace nUtilVariants
