/*
 * Turns variants, fields and parameters into SQL or filter text, and adapts statements, parameter
 * types and connection texts to the current connection type. A value's field type comes from the
 * variant or from the field itself, and the PorTipo functions then choose the literal's form.
 * PrepararSQL rewrites a statement in place for the connection and then hands it to the conversion
 * hook, if one is assigned and the shared atomic switch is on. Dialect choices read
 * nTipos::TipoConAtual() at the moment of the call, so the connection type must be set before any
 * text is built.
 */
#include "core/nUtil/LiteraisSQL.h"

#include <QStringView>
#include <atomic>
#include <cmath>

#include "core/nTipos.h"
#include "core/nUtil/ClausulasSQL.h"
#include "core/nUtil/Textos.h"
#include "core/nUtilSQLToken_U.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/db/Params.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variant.h"

namespace nUtil {

namespace {

// Gates only the hook call in PrepararSQL; the built-in conversion of ConverterSQLParaMSSQL runs
// whatever its value.
std::atomic<bool> GConverterSQLLigado{true};

// Pads on the left and never cuts: 7 gives "07", 123 stays "123".
QString Dois(int N) {
    return QString::number(N).rightJustified(2, u'0');
}
QString Quatro(int N) {
    return QString::number(N).rightJustified(4, u'0');
}

// Date and time parts joined with fixed separators; AnoPrimeiro puts the year first.
QString FormatarData(TDateTime Valor, QChar Sep, bool AnoPrimeiro) {
    Word A, M, D;
    rtl::DecodeDate(Valor, A, M, D);
    if (AnoPrimeiro) {
        return Quatro(A) + Sep + Dois(M) + Sep + Dois(D);
    }
    return Dois(D) + Sep + Dois(M) + Sep + Quatro(A);
}
QString FormatarHora(TDateTime Valor, QChar Sep) {
    Word H, N, S, Ms;
    rtl::DecodeTime(Valor, H, N, S, Ms);
    return Dois(H) + Sep + Dois(N) + Sep + Dois(S);
}

// Only wraps the text. Text that may hold quotes has to pass through DobrarAspas first, or the
// literal would end early.
QString Aspas(const QString& S) {
    return u'\'' + S + u'\'';
}

// The number's text with the regional separator.
QString TextoDecimal(const QVariant& Valor) {
    const TVarType T = rtl::VarType(Valor);
    switch (T) {
        case rtl::varSingle:
        case rtl::varDouble:
        case rtl::varCurrency:
        case rtl::varFMTBcd:
        case rtl::varSmallint:
        case rtl::varInteger:
        case rtl::varShortInt:
        case rtl::varByte:
        case rtl::varWord:
        case rtl::varLongWord:
        case rtl::varInt64:
        case rtl::varUInt64:
            // VarToStr writes these with the regional separator, so a caller building SQL still
            // has to turn the comma into a point.
            return rtl::VarToStr(Valor);
        default:
            break;
    }
    if (rtl::VarIsStr(Valor)) {
        // Exact decimal text stays exact; anything else converts as a number.
        TBcd Bcd;
        // Going through a double could change the last digits of a long decimal text, so the BCD
        // reading is tried first.
        if (rtl::TryStrToBcd(rtl::VarToStr(Valor), Bcd)) {
            return rtl::BcdToStr(Bcd);
        }
    }
    return rtl::FloatToStr(rtl::VarToDouble(Valor));
}

QString TextoInteiro(const QVariant& Valor) {
    return rtl::IntToStr(rtl::VarToInt64(Valor));
}

// Builds the quoted date literal in the form each connection type gets. For day 5, month 3, year
// 2000 at 14:07:09, Oracle gets '05-03-2000 14 07 09', MSSQL '05-03-2000 14:07:09', PostgreSQL
// '2000-03-05 14:07:09' and the others '2000-03-05 14 07 09'. Milliseconds are dropped. A type
// other than ftTime and ftDate is written with both parts.
QString LiteralDataHoraSQL(TDateTime Valor, TFieldType Tipo) {
    const TTipoCon Tipo_ = nTipos::TipoConAtual();
    // A time alone has the same form on every connection, so it is settled before the switch.
    if (Tipo == ftTime) {
        return Aspas(FormatarHora(Valor, u':'));
    }
    const bool SoData = Tipo == ftDate;
    switch (Tipo_) {
        case TTipoCon::Oracle:
            return Aspas(SoData ? FormatarData(Valor, u'-', false)
                                : FormatarData(Valor, u'-', false) + u' ' + FormatarHora(Valor, u' '));
        case TTipoCon::MSSQL:
            return Aspas(SoData ? FormatarData(Valor, u'.', false)
                                : FormatarData(Valor, u'-', false) + u' ' + FormatarHora(Valor, u':'));
        case TTipoCon::PostgreSQL:
            return Aspas(SoData ? FormatarData(Valor, u'-', true)
                                : FormatarData(Valor, u'-', true) + u' ' + FormatarHora(Valor, u':'));
        default:
            return Aspas(SoData ? FormatarData(Valor, u'-', true)
                                : FormatarData(Valor, u'-', true) + u' ' + FormatarHora(Valor, u' '));
    }
}

// Doubles each quote so that it stays inside the literal: d'agua becomes d''agua.
QString DobrarAspas(const QString& S) {
    QString R = S;
    R.replace(u'\'', QStringLiteral("''"));
    return R;
}

// Maps the variant's type code to a field type. A code without a mapping raises, with Mensagem
// followed by the numeric code, so the caller's text must end ready for a number.
TFieldType TipoDoValor(const QVariant& Valor, const char* Mensagem) {
    const TVarType Codigo = rtl::VarType(Valor);
    const TFieldType Tipo = VarTypeParaFieldType(Codigo);
    if (Tipo == ftUnknown) {
        throw Exception(QString::fromUtf8(Mensagem) + QString::number(Codigo));
    }
    return Tipo;
}

// Joins name, operator and literal: COD, "=" and 5 give "COD=5". A null literal takes " is " in
// place of the operator, giving "COD is null". The text value null is not mistaken for it, because
// it arrives as 'null' with its quotes. Without an operator the bare literal is returned, even
// when ComNome is set.
QString Condicao(const TField* Campo, const QString& Literal, const QString& Operador, bool ComNome) {
    if (Operador.isEmpty()) {
        return Literal;
    }
    QString R = Literal == QLatin1String("null") ? QStringLiteral(" is ") + Literal : Operador + Literal;
    if (ComNome) {
        R = Campo->FieldName() + R;
    }
    return R;
}

// --- Replacements that leave quoted literals alone ------------------------------------------------

bool EhCaractereNome(QChar C) {
    // The point counts as part of a name so that a whole-word search for "T." passes over the one
    // in "DONO.T.X" as well as the one in "DT.X".
    return C.isLetterOrNumber() || C == u'_' || C == u'$' || C == u'.';
}

char16_t MinusculaAscii(char16_t C) {
    return C >= u'A' && C <= u'Z' ? char16_t(C + 32) : C;
}

// Position of De in S from P, or -1; without case, ASCII letters fold (as the unit's comparisons do).
qsizetype Procurar(QStringView S, QStringView De, qsizetype P, Qt::CaseSensitivity Cs) {
    if (Cs == Qt::CaseSensitive) {
        return S.indexOf(De, P);
    }
    const qsizetype N = S.size();
    const qsizetype M = De.size();
    // Reads the first character unchecked, so De must not be empty here; TrocarForaLiterais tests
    // that before it calls.
    const char16_t Primeiro = MinusculaAscii(De[0].unicode());
    const char16_t PrimeiroMaiusculo =
        Primeiro >= u'a' && Primeiro <= u'z' ? char16_t(Primeiro - 32) : Primeiro;
    const char16_t* Dados = S.utf16();
    const char16_t* Padrao = De.utf16();
    // The bound keeps I + J inside S, and a pattern longer than the remaining text falls straight
    // through to -1.
    for (qsizetype I = P; I + M <= N; ++I) {
        const char16_t C = Dados[I];
        if (C != Primeiro && C != PrimeiroMaiusculo) {
            continue;
        }
        qsizetype J = 1;
        while (J < M && MinusculaAscii(Dados[I + J]) == MinusculaAscii(Padrao[J])) {
            ++J;
        }
        if (J == M) {
            return I;
        }
    }
    return -1;
}

// Replaces every De by Para outside '...' literals (an unterminated literal runs to the end). With
// PalavraInteira a match right after a name character is passed over.
void TrocarForaLiterais(QString& S, const QString& De, const QString& Para, Qt::CaseSensitivity Cs,
                        bool PalavraInteira = false) {
    // Leaves S untouched when there is nothing to replace, and keeps an empty De away from
    // Procurar. Matches inside literals also pass this test; the loop below then copies them
    // unchanged.
    if (De.isEmpty() || Procurar(S, De, 0, Cs) < 0) {
        return;
    }
    const qsizetype N = S.size();
    QString R;
    R.reserve(N + N / 8);
    qsizetype I = 0;
    while (I < N) {
        qsizetype Q = S.indexOf(u'\'', I);
        if (Q < 0) {
            Q = N;
        }
        // Plain text [I, Q).
        qsizetype P = I;
        while (P < Q) {
            // The view is cut at the next quote but still starts at zero, so M is a position in S
            // itself and a match cannot reach into the literal.
            const qsizetype M = Procurar(QStringView(S).left(Q), De, P, Cs);
            if (M < 0 || M + De.size() > Q) {
                break;
            }
            if (PalavraInteira && M > 0 && EhCaractereNome(S.at(M - 1))) {
                // Copies up to and including the first character of the rejected match and
                // searches on from the next one, so a later valid match is still found.
                R.append(QStringView(S).mid(P, M + 1 - P));
                P = M + 1;
                continue;
            }
            R.append(QStringView(S).mid(P, M - P));
            // Para goes to the result and the search continues in S, so inserted text is not
            // searched again in the same pass. This is why "substr(" can become "dbo.substr("
            // without looping.
            R.append(Para);
            P = M + De.size();
        }
        R.append(QStringView(S).mid(P, Q - P));
        if (Q >= N) {
            break;
        }
        // A doubled quote needs no special case: in 'a''b' the first literal ends at the second
        // quote and the next one starts right there, so both halves are copied unchanged.
        qsizetype Fim = S.indexOf(u'\'', Q + 1);
        Fim = Fim < 0 ? N : Fim + 1;
        R.append(QStringView(S).mid(Q, Fim - Q));
        I = Fim;
    }
    S = R;
}

// The first Quantas words of S between blanks (empty pieces of blank runs skipped).
TnStringArray PrimeirasPalavras(const QString& S, int Quantas) {
    // Only the blank separates words; tabs and line breaks stay inside them. The result can hold
    // fewer than Quantas words, so callers check the size before indexing.
    TnStringArray R;
    qsizetype I = 0;
    const qsizetype N = S.size();
    while (I < N && R.size() < Quantas) {
        while (I < N && S.at(I) == u' ') {
            ++I;
        }
        const qsizetype Inicio = I;
        while (I < N && S.at(I) != u' ') {
            ++I;
        }
        if (I > Inicio) {
            R.append(S.mid(Inicio, I - Inicio));
        }
    }
    return R;
}

// Rewrites the statement step by step, and later steps rely on the text left by earlier ones. The
// function replacements are plain text matches outside literals, and the alias steps need the
// first words separated by blanks.
void ConverterParaMSSQL(QString& SQL) {
    const auto I = Qt::CaseInsensitive;
    SQL = rtl::Trim(SQL);
    // Runs before the trim replacements: "A||trim(B)" becomes "A+trim(B)", which the "+trim(" step
    // then recognises.
    TrocarForaLiterais(SQL, QStringLiteral("||"), QStringLiteral("+"), Qt::CaseSensitive);
    TrocarForaLiterais(SQL, QStringLiteral("add_months("), QStringLiteral("dbo.add_months("), I);
    TrocarForaLiterais(SQL, QStringLiteral("substr("), QStringLiteral("dbo.substr("), I);
    TrocarForaLiterais(SQL, QStringLiteral("lpad("), QStringLiteral("dbo.lpad("), I);
    // The character before trim is part of the pattern in these three steps, so "ltrim(", "rtrim("
    // and an already qualified "dbo.trim(" are left alone.
    TrocarForaLiterais(SQL, QStringLiteral("(trim("), QStringLiteral("(dbo.trim("), I);
    TrocarForaLiterais(SQL, QStringLiteral("+trim("), QStringLiteral("+dbo.trim("), I);
    TrocarForaLiterais(SQL, QStringLiteral(" trim("), QStringLiteral(" dbo.trim("), I);
    TrocarForaLiterais(SQL, QStringLiteral("current_date"), PegarCampoDataHoraSistema(), I);
    TrocarForaLiterais(SQL, QStringLiteral("dbo.substring"), QStringLiteral("substring"), I);
    // Makes "where" a word of its own. In "delete from T where(X=1)" the fourth word would
    // otherwise be "where(X=1)" and be taken for an alias below.
    TrocarForaLiterais(SQL, QStringLiteral("where("), QStringLiteral("where ("), I);
    // PrimeirasPalavras splits on blanks only, so line breaks between the first words have to
    // become blanks before the alias steps.
    TrocarForaLiterais(SQL, QStringLiteral("\r\n"), QStringLiteral(" "), Qt::CaseSensitive);
    // Blank runs collapse and EXTRACT/STRLEN become the database layer's escapes.
    SQL = TnTrocaFunctionPorMacro::Trocar(SQL);

    // DELETE with an alias: "delete from TABELA T ..." -> "delete T from TABELA T ...".
    TnStringArray Palavras = PrimeirasPalavras(SQL, 4);
    // A fourth word other than "where" is the alias; "delete from T" has three words and is left
    // as it is.
    if (Palavras.size() > 3 && Palavras[0].compare(QLatin1String("delete"), I) == 0 &&
        Palavras[3].compare(QLatin1String("where"), I) != 0) {
        // 6 is the length of "delete", so the alias lands right after the first word.
        SQL.insert(6, u' ' + Palavras[3]);
    }

    // UPDATE with an alias: "update TABELA T set T.X = 1" -> "update TABELA set TABELA.X = 1".
    Palavras = PrimeirasPalavras(SQL, 4);
    if (Palavras.size() > 3 && Palavras[0].compare(QLatin1String("update"), I) == 0 &&
        Palavras[2].compare(QLatin1String("set"), I) != 0) {
        // Runs while the alias is still known from the heading. The whole-word test keeps "DT.X"
        // unchanged when the alias is T.
        TrocarForaLiterais(SQL, Palavras[2] + u'.', Palavras[1] + u'.', I, true);
        // Antes is built with single blanks, so the heading is found only if blank runs have
        // already collapsed; otherwise the alias stays in the statement.
        const QString Antes = Palavras[0] + u' ' + Palavras[1] + u' ' + Palavras[2] + u' ';
        const qsizetype P = SQL.indexOf(Antes, 0, I);
        if (P >= 0) {
            SQL.replace(P, Antes.size(), Palavras[0] + u' ' + Palavras[1] + u' ');
        }
    }

    // SQL Server requires a MERGE statement to end with a semicolon. The test looks for the text
    // anywhere in the SQL, and blanks after an existing semicolon do not cause a second one.
    if (SQL.contains(QLatin1String("MERGE"), I) && !rtl::Trim(SQL).endsWith(u';')) {
        SQL += u';';
    }
}

}  // namespace

// --- Literals -----------------------------------------------------------------------------------

QString ValorParaSQLPorTipo(const QVariant& Valor, TFieldType Tipo) {
    // Null is settled before any conversion, so it gives the same unquoted word for every type,
    // supported or not.
    if (rtl::VarIsNull(Valor)) {
        return QStringLiteral("null");
    }
    if (EhTipoDecimal(Tipo)) {
        QString S = TextoDecimal(Valor);
        // SQL wants a point whatever the regional settings: "1234,5" becomes "1234.5".
        const qsizetype P = S.indexOf(u',');
        if (P >= 0) {
            S[P] = u'.';
        }
        return S;
    }
    if (EhTipoInteiro(Tipo)) {
        return TextoInteiro(Valor);
    }
    if (EhTipoDataHora(Tipo)) {
        return LiteralDataHoraSQL(rtl::VarToDateTime(Valor), Tipo);
    }
    if (EhTipoString(Tipo)) {
        const QString S = rtl::VarToStr(Valor);
        // Text made only of blanks is written as null, but other text keeps its outer blanks: " a
        // " gives ' a '.
        if (rtl::Trim(S).isEmpty()) {
            return QStringLiteral("null");
        }
        return Aspas(DobrarAspas(S));
    }
    if (EhTipoBlob(Tipo)) {
        // Unlike a string, an empty blob gives '' and not null. One closing zero character, if
        // present, is left out of the literal.
        QString S = DobrarAspas(rtl::VarToStr(Valor));
        if (S.endsWith(QChar(0))) {
            S.chop(1);
        }
        return Aspas(S);
    }
    if (Tipo == ftBoolean) {
        // Booleans are written as the characters '1' and '0', the same values PrepararParametros
        // gives to boolean parameters.
        return rtl::VarToBool(Valor) ? QStringLiteral("'1'") : QStringLiteral("'0'");
    }
    throw Exception(QStringLiteral("Erro: ValorParaSQL tipo não suportado: ") + rtl::FieldTypeName(Tipo));
}

QString ValorParaSQL(const QVariant& Valor) {
    // The type is worked out before the null test inside ValorParaSQLPorTipo, so a null variant
    // whose type code has no mapping raises instead of giving "null".
    return ValorParaSQLPorTipo(Valor,
                               TipoDoValor(Valor, "ValorParaSQL: Tipo de dado variant desconhecido: "));
}

// Filter text differs from SQL text in dates, which are day first with slashes on every
// connection, and in decimals, which keep the regional separator. The remaining types, ftTime
// included, fall through to the SQL form.
QString ValorParaFiltroPorTipo(const QVariant& Valor, TFieldType Tipo) {
    if (rtl::VarIsNull(Valor)) {
        return QStringLiteral("null");
    }
    if (Tipo == ftDate) {
        return Aspas(FormatarData(rtl::VarToDateTime(Valor), u'/', false));
    }
    if (Tipo == ftDateTime || Tipo == ftTimeStamp) {
        const TDateTime D = rtl::VarToDateTime(Valor);
        double Inteira;
        // The whole part of the value is the day and the fraction is the time, so a value at
        // exactly midnight is written as a date alone.
        const bool TemHora = std::modf(D.Value, &Inteira) != 0.0;
        return Aspas(FormatarData(D, u'/', false) + (TemHora ? u' ' + FormatarHora(D, u':') : QString()));
    }
    if (EhTipoDecimal(Tipo)) {
        return TextoDecimal(Valor);
    }
    return ValorParaSQLPorTipo(Valor, Tipo);
}

QString ValorParaFiltro(const QVariant& Valor) {
    return ValorParaFiltroPorTipo(Valor,
                                  TipoDoValor(Valor, "ValorParaSQL: Tipo de dado variant desconecido: "));
}

// Takes the type from the field and not from the variant, so a date field stays a date without a
// time part. An empty Operador returns the literal alone.
QString CampoParaSQL(const TField* Campo, const QString& Operador, bool ComNome) {
    return Condicao(Campo, ValorParaSQLPorTipo(Campo->AsVariant(), Campo->DataType()), Operador, ComNome);
}

QString CampoParaFiltro(const TField* Campo, const QString& Operador, bool ComNome) {
    return Condicao(Campo, ValorParaFiltroPorTipo(Campo->AsVariant(), Campo->DataType()), Operador, ComNome);
}

// Only a truly empty text becomes null; blanks are kept as text.
QVariant StrParaVariant(const QString& Texto) {
    return Texto.isEmpty() ? rtl::Null() : QVariant(Texto);
}

// Text of a plain value or of an array with one or two dimensions. A value that fails to convert
// is replaced by its error message, so one bad element does not lose the rest; more than two
// dimensions raise.
QString nVarToStr(const QVariant& Valor, const QString& Separador) {
    const Integer Dims = rtl::VarArrayDimCount(Valor);
    if (Dims == 0) {
        try {
            return rtl::VarToStr(Valor);
        } catch (const Exception& E) {
            return QStringLiteral("Erro: ") + E.Message();
        }
    }
    if (Dims > 2) {
        throw Exception(QStringLiteral("nVarToStr: Só pode ser menos que duas dimenções."));
    }
    QString R;
    const Integer Alto1 = rtl::VarArrayHighBound(Valor, 1);
    if (Dims == 1) {
        // Counts from zero, so the array is expected to have a lower bound of zero.
        for (Integer I = 0; I <= Alto1; ++I) {
            QString T;
            try {
                T = rtl::VarToStr(rtl::VarArrayGet(Valor, {I}));
            } catch (const Exception& E) {
                T = QStringLiteral("Erro[%1]: ").arg(I) + E.Message();
            }
            ConcatenarComSeparador(R, T, Separador);
        }
        return R;
    }
    const Integer Alto2 = rtl::VarArrayHighBound(Valor, 2);
    for (Integer I = 0; I <= Alto1; ++I) {
        QString Linha;
        for (Integer J = 0; J <= Alto2; ++J) {
            try {
                const QString T = rtl::VarToStr(rtl::VarArrayGet(Valor, {I, J}));
                if (!T.isEmpty()) {
                    // Each non-empty cell is followed by the bar, the last one too: a row with a,
                    // empty and b gives "a | b | ". Empty cells leave no gap, so a position in the
                    // text does not tell the column.
                    Linha += T + QStringLiteral(" | ");
                }
            } catch (const Exception& E) {
                ConcatenarComSeparador(Linha, QStringLiteral("Erro[%1, %2]: ").arg(I).arg(J) + E.Message(),
                                       Separador);
            }
        }
        ConcatenarComSeparador(R, Linha, Separador);
    }
    return R;
}

// The result's shape depends on the semicolon: "A" gives the field's text itself, "A;B" an array
// of two texts. The values are the fields' display texts, not their typed values.
QVariant PegarValoresCampos(const TDataSet* DataSet, const QString& Campos) {
    if (!Campos.contains(u';')) {
        return DataSet->FieldByName(Campos)->Text();
    }
    const TnStringArray Nomes = StrToStrArray(Campos, QStringLiteral(";"));
    QVariantList Valores;
    Valores.reserve(Nomes.size());
    for (const QString& Nome : Nomes) {
        Valores.append(DataSet->FieldByName(Nome)->Text());
    }
    return rtl::VarArrayOf(Valores);
}

// --- Parameters ---------------------------------------------------------------------------------

namespace {
// A parameter whose value cannot be read yields its name and the error message, so the text of the
// whole list is still produced.
QString TextoParametro(const TParam* P, bool ComTipo) {
    try {
        const QString Tipo = ComTipo ? rtl::FieldTypeName(P->DataType()) + u':' : QString();
        if (P->IsNull()) {
            return Tipo + QStringLiteral("null");
        }
        return Tipo + rtl::VarToStr(P->Value());
    } catch (const Exception& E) {
        return P->Name() + u':' + E.Message();
    }
}

QString TextoParametros(const TParams* Params, bool ComTipo) {
    if (Params == nullptr) {
        return QString();
    }
    QString R;
    for (int I = 0; I < Params->Count(); ++I) {
        // The bar depends on the index and not on the text so far, so empty values keep their
        // place: 1, empty and 3 give "1||3".
        if (I > 0) {
            R += u'|';
        }
        R += TextoParametro(Params->Items(I), ComTipo);
    }
    return R;
}
}  // namespace

QString ParametrosParaTexto(const TParams* Params) {
    return TextoParametros(Params, false);
}

QString FDParametrosParaTexto(const TParams* Params) {
    return TextoParametros(Params, true);
}

// Packs each parameter as a list of four: name, value, data type and direction, the last two as
// integers. DesempacotarParametros reads them by position, so both must change together. Null
// Params give an empty array.
QVariant EmpacotarParametros(const TParams* Params) {
    QVariantList Pacote;
    if (Params != nullptr) {
        for (int I = 0; I < Params->Count(); ++I) {
            const TParam* P = Params->Items(I);
            // The outer QVariant keeps the four items together as one element; appending the bare
            // list would splice them into Pacote one by one.
            Pacote.append(QVariant(QVariantList{P->Name(), P->Value(), static_cast<int>(P->DataType()),
                                                static_cast<int>(P->ParamType())}));
        }
    }
    return rtl::VarArrayOf(Pacote);
}

// Replaces the contents of Params, which must not be null. A package that is not a one-dimensional
// array leaves it empty.
void DesempacotarParametros(const QVariant& Pacote, TParams* Params) {
    Params->Clear();
    if (rtl::VarArrayDimCount(Pacote) != 1) {
        return;
    }
    const QVariantList Itens = Pacote.toList();
    for (const QVariant& Item : Itens) {
        const QVariantList Campos = Item.toList();
        // An item with fewer than four entries is skipped whole, so the indexes below stay in
        // range.
        if (Campos.size() < 4) {
            continue;
        }
        const int Tipo = Campos[2].toInt();
        const int TipoParam = Campos[3].toInt();
        TParam* P = Params->AddParameter();
        P->SetName(Campos[0].toString());
        // The integer is checked before the cast, so a number outside the enumeration becomes
        // ftUnknown. An invalid direction, in contrast, leaves the new parameter's own default.
        P->SetDataType(Tipo >= 0 && Tipo < FieldTypeCount ? static_cast<TFieldType>(Tipo) : ftUnknown);
        if (TipoParam >= ptUnknown && TipoParam <= ptResult) {
            P->SetParamType(static_cast<TParamType>(TipoParam));
        }
        P->SetValue(Campos[1]);
    }
}

QString ParamsVariantParaTexto(const QVariant& Pacote) {
    TParams Params;
    DesempacotarParametros(Pacote, &Params);
    return ParametrosParaTexto(&Params);
}

// Keeps the values alone, in parameter order. A value that cannot be read is replaced by its error
// text, so the later ones keep their index. Null Params give Null here, not an empty array.
QVariant ParametrosParaVariant(const TParams* Params) {
    if (Params == nullptr) {
        return rtl::Null();
    }
    QVariantList Valores;
    for (int I = 0; I < Params->Count(); ++I) {
        const TParam* P = Params->Items(I);
        try {
            Valores.append(P->Value());
        } catch (const Exception& E) {
            Valores.append(P->Name() + u':' + E.Message());
        }
    }
    return rtl::VarArrayOf(Valores);
}

// Works in two passes: the first normalises values for every connection, the second adjusts data
// types to the current one. The second reads DataType again, so it acts on what the first pass
// left.
void PrepararParametros(TParams* Params) {
    if (Params == nullptr) {
        return;
    }
    for (int I = 0; I < Params->Count(); ++I) {
        TParam* P = Params->Items(I);
        const TFieldType Tipo = P->DataType();
        if (P->IsNull()) {
            P->SetValue(rtl::Null());
        } else if ((Tipo == ftString || Tipo == ftMemo || Tipo == ftWideString) && P->AsString().isEmpty()) {
            P->Clear();
        } else if (Tipo == ftWord || Tipo == ftLongWord || Tipo == ftShortint || Tipo == ftByte) {
            P->SetAsInteger(P->AsInteger());
        } else if (Tipo == ftBoolean) {
            P->SetAsString(P->AsBoolean() ? QStringLiteral("1") : QStringLiteral("0"));
        } else if (Tipo == ftExtended) {
            P->SetAsFMTBCD(rtl::DoubleToBcd(P->AsFloat()));
        }
    }
    const TTipoCon Con = nTipos::TipoConAtual();
    for (int I = 0; I < Params->Count(); ++I) {
        TParam* P = Params->Items(I);
        const TFieldType Tipo = P->DataType();
        switch (Con) {
            case TTipoCon::FireBird:
                if (Tipo == ftDateTime) {
                    P->SetDataType(ftDate);
                }
                break;
            case TTipoCon::Oracle:
                switch (Tipo) {
                    case ftSmallint:
                    case ftInteger:
                    case ftCurrency:
                    case ftLargeint:
                        P->SetDataType(ftFMTBcd);
                        break;
                    case ftFloat: {
                        TBcd Bcd;
                        // When the text already reads as an exact decimal, the value is left alone
                        // and only the type changes.
                        if (!P->IsNull() && !rtl::TryStrToBcd(P->AsString(), Bcd)) {
                            // Exponent forms and the like: from the floating value, 30 decimals.
                            Bcd = rtl::DoubleToBcd(P->AsFloat());
                            // Rounds only when there are more than 30 decimals; shorter values
                            // keep their scale.
                            if (Bcd.Scale > 30) {
                                Bcd = rtl::BcdRound(Bcd, 30);
                            }
                            P->SetValue(QVariant::fromValue(Bcd));
                        }
                        P->SetDataType(ftFMTBcd);
                        break;
                    }
                    case ftDate:
                    case ftDateTime:
                        P->SetDataType(ftTimeStamp);
                        break;
                    case ftOraBlob:
                    case ftOraClob:
                        P->SetDataType(Tipo == ftOraBlob ? ftBlob : ftMemo);
                        // The null test comes first, so the content is read only when there is
                        // one; an empty content is then sent as null.
                        if (!P->IsNull() && P->AsBlob().isEmpty()) {
                            P->Clear();
                        }
                        break;
                    default:
                        break;
                }
                break;
            case TTipoCon::MSSQL:
                if (Tipo == ftDate || Tipo == ftDateTime) {
                    P->SetDataType(ftTimeStamp);
                }
                break;
            case TTipoCon::PostgreSQL:
                if (Tipo == ftDateTime) {
                    P->SetDataType(ftTimeStamp);
                }
                break;
            case TTipoCon::OpenOdbc:
                break;
        }
    }
}

// --- SQL preparation ----------------------------------------------------------------------------

bool ConverterSQLLigado() {
    return GConverterSQLLigado.load(std::memory_order_acquire);
}

void SetConverterSQLLigado(bool Valor) {
    GConverterSQLLigado.store(Valor, std::memory_order_release);
}

// Returns to the starting state: no hook assigned and the switch on.
void ReiniciarConverterSQL() {
    GanchoConverterSQL.Limpar();
    SetConverterSQLLigado(true);
}

void PrepararSQL(TDataSet* DataSet, QString& SQL) {
    // The built-in rewrite comes first, so the hook receives SQL already adapted to the
    // connection.
    ConverterSQLParaMSSQL(SQL);
    if (ConverterSQLLigado() && GanchoConverterSQL.Atribuido()) {
        GanchoConverterSQL(DataSet, SQL);
    }
}

// Also changes the SQL for PostgreSQL, despite the name, and leaves other connections as they are.
// Each call adds the PostgreSQL prefix again, so a statement should pass here once.
void ConverterSQLParaMSSQL(QString& SQL) {
    switch (nTipos::TipoConAtual()) {
        case TTipoCon::PostgreSQL:
            SQL.prepend(QStringLiteral("/**/ "));
            break;
        case TTipoCon::MSSQL:
            ConverterParaMSSQL(SQL);
            break;
        default:
            break;
    }
}

void PontoParada() {}

// --- Connection texts and aliases ---------------------------------------------------------------

void SepararDatabase(const QString& Database, QString& Servidor, QString& Porta, QString& Caminho) {
    Caminho = Database;
    QString Host;
    // Splits at the first colon, so a drive letter in the path survives: "srv/3050:C:\dados" gives
    // server "srv", port "3050" and path "C:\dados".
    const qsizetype P = Database.indexOf(u':');
    if (P >= 0) {
        Host = Database.left(P);
        Caminho = Database.mid(P + 1);
    }
    // A single character before the colon is taken as a drive letter, so "C:\dados" is a local
    // path as a whole, with no server or port.
    if (Host.size() == 1) {
        Servidor.clear();
        Porta.clear();
        Caminho = Database;
        return;
    }
    const qsizetype B = Host.indexOf(u'/');
    if (B >= 0) {
        Servidor = Host.left(B);
        Porta = Host.mid(B + 1);
    } else {
        Servidor = Host;
        Porta.clear();
    }
}

// Returns the database text and puts in Extra what some connections take as a separate setting.
// Extra is emptied first, so nothing from an earlier call remains.
QString MontarDatabase(const QString& Servidor, const QString& Porta, const QString& Database,
                       QString& Extra) {
    Extra.clear();
    if (Servidor.isEmpty()) {
        // A port without a server gives "/3050:path", which SepararDatabase splits back into an
        // empty server and the port.
        return Porta.isEmpty() ? Database : u'/' + Porta + u':' + Database;
    }
    switch (nTipos::TipoConAtual()) {
        case TTipoCon::MSSQL:
            // The port follows the server after a comma, as in "HostName=srv,1433", and the
            // database name is returned alone. The OpenOdbc case below does not use Porta.
            Extra = QStringLiteral("HostName=") + Servidor + (Porta.isEmpty() ? QString() : u',' + Porta);
            return Database;
        case TTipoCon::OpenOdbc:
            Extra = QStringLiteral("Custom String=") + Servidor;
            return Database;
        default:
            return Servidor + (Porta.isEmpty() ? QString() : u'/' + Porta) + u':' + Database;
    }
}

// Finds the alias written before the field's first occurrence in the SQL: "nome" with "select
// c.nome from CLI c" gives "C.NOME". A found result is in upper case; when no alias is found,
// Campo comes back exactly as given.
QString PegarCampoComAlias(const QString& Campo, const QString& SQL) {
    const QString F = rtl::UpperCase(Campo);
    const QString S = rtl::UpperCase(SQL);
    const qsizetype P = F.isEmpty() ? -1 : S.indexOf(F);
    if (P < 0) {
        return Campo;
    }
    // With P at zero the start would be -1, which lastIndexOf takes as the end of the text, so
    // that case is kept out.
    const qsizetype Ponto = P > 0 ? S.lastIndexOf(u'.', P - 1) : -1;
    if (Ponto < 0) {
        return Campo;
    }
    // Only blanks may lie between the point and the field; anything else means the point belongs
    // to another name.
    for (qsizetype I = Ponto + 1; I < P; ++I) {
        if (S.at(I) != u' ') {
            return Campo;
        }
    }
    qsizetype Fim = Ponto - 1;
    while (Fim >= 0 && S.at(Fim) <= u' ') {
        --Fim;
    }
    qsizetype Inicio = Fim;
    // Walks back to the separator before the alias. A point does not stop it, so a qualified
    // prefix such as "DONO.CLI" is kept whole.
    while (Inicio >= 0) {
        const QChar C = S.at(Inicio);
        if (C == u' ' || C == u',' || C == u'(' || C == u'\n' || C == u'\r') {
            break;
        }
        --Inicio;
    }
    // Inicio rests on the separator, or at -1 when the alias opens the text. In "SELECT C.NOME"
    // the point is at 8, Fim at 7 and Inicio at 6, so one character is taken from 7: "C".
    const QString Alias = S.mid(Inicio + 1, Fim - Inicio);
    if (Alias.isEmpty()) {
        return Campo;
    }
    QString R = Alias + u'.' + F;
    if (R.startsWith(u',')) {
        R.remove(0, 1);
    }
    return R;
}

// Resolves each name of the list separately, so names with and without an alias can mix: "A;B" may
// give "T.A;B". If nothing results, the list returns as received.
QString PegarCamposComAlias(const QString& Campos, const QString& SQL) {
    QString R;
    for (const QString& Campo : StrToStrArray(Campos, QStringLiteral(";"))) {
        ConcatenarComSeparador(R, PegarCampoComAlias(Campo, SQL), QStringLiteral(";"));
    }
    return R.isEmpty() ? Campos : R;
}

}  // namespace nUtil
