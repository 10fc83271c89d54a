/*
 * Shrinks a JPEG file in place by averaging the source area that each target pixel covers.
 * ReduzirJPEG loads the file, works out a size that keeps the proportions and passes two bitmaps
 * to ReduzirBitmap, which takes its row and column weights from Pesos. SalvarBitmapJPEG then
 * writes the result over the source file. The target bitmap must have its size set before the
 * reduction, because the scale is derived from it.
 */
#include "frames/nUtilImagem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <cmath>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/Jpeg.h"

namespace nUtilImagem {

namespace {

struct TPeso {
    Integer Indice;
    float Peso;
};

// The source rows (columns) covering each target row (column) and their weights.
std::vector<std::vector<TPeso>> Pesos(Integer ADestino, Integer AOrigem, float S) {
    std::vector<std::vector<TPeso>> R(ADestino);
    for (Integer I = 0; I < ADestino; ++I) {
        const float Inicio = static_cast<float>(I) * S;
        const float Fim = Inicio + S;
        // With S = 2.5, target 1 covers 2.5 to 5.0: index 2 weighs 0.5, and 3 and 4 weigh 1 each,
        // 2.5 in total. The weights add up to S unless the range is cut at the edge of the source,
        // where the test against AOrigem prevents reading past it.
        for (Integer K = ArredondarAbaixo(Inicio); K < ArredondarAcima(Fim) && K < AOrigem; ++K) {
            float Peso = 1.0f;
            if (Inicio > static_cast<float>(K)) {
                Peso -= Inicio - static_cast<float>(K);
            }
            if (Fim < static_cast<float>(K + 1)) {
                Peso -= static_cast<float>(K + 1) - Fim;
            }
            R[I].push_back({K, Peso});
        }
    }
    return R;
}

void VerificarLado(Integer W, Integer H) {
    if (W > LadoMaximo || H > LadoMaximo) {
        throw Exception(QString::fromUtf8(MsgImagemGrande));
    }
}

}  // namespace

// Folder and file name are simply joined, so APasta must end with a separator. Any exception while
// compressing or saving becomes false.
bool SalvarBitmapJPEG(TBitmap* ABitmap, const QString& APasta, const QString& AArquivo, Integer AQualidade) {
    try {
        TJPEGImage Jpeg;
        Jpeg.SetCompressionQuality(AQualidade);
        Jpeg.Assign(ABitmap);
        Jpeg.SaveToFile(APasta + AArquivo);
        return true;
    } catch (...) {
        return false;
    }
}

Word ArredondarAbaixo(float X) {
    return static_cast<Word>(std::trunc(X));
}

Integer ArredondarAcima(float X) {
    const double Inteiro = std::trunc(static_cast<double>(X));
    const double Fracao = static_cast<double>(X) - Inteiro;
    return static_cast<Integer>(Inteiro) + (std::round(Fracao * 10000.0) > 1.0 ? 1 : 0);
}

void ReduzirBitmap(TBitmap* AOrigem, TBitmap* ADestino) {
    VerificarLado(AOrigem->Width(), AOrigem->Height());
    VerificarLado(ADestino->Width(), ADestino->Height());
    const Integer W = ADestino->Width();
    const Integer H = ADestino->Height();
    if (W <= 0 || H <= 0 || AOrigem->Width() <= 0 || AOrigem->Height() <= 0) {
        return;
    }
    // The 32-bit format lets each scan line be read as an array of QRgb below.
    const QImage Origem = AOrigem->ToImage().convertToFormat(QImage::Format_RGB32);
    QImage Destino(W, H, QImage::Format_RGB32);
    // One scale, taken from the widths, serves both axes, so the target must keep the proportions
    // of the source.
    const float S = static_cast<float>(Origem.width()) / static_cast<float>(W);
    // Row and column weights each add up to S, so dividing by S squared gives an average. From 400
    // to 100 pixels wide, S is 4, and 16 source pixels count 1/16 each.
    const float F = (1.0f / S) * (1.0f / S);
    const auto Colunas = Pesos(W, Origem.width(), S);
    const auto Linhas = Pesos(H, Origem.height(), S);
    std::vector<float> R(W), G(W), B(W);
    for (Integer Y = 0; Y < H; ++Y) {
        std::fill(R.begin(), R.end(), 0.0f);
        std::fill(G.begin(), G.end(), 0.0f);
        std::fill(B.begin(), B.end(), 0.0f);
        for (const TPeso& Linha : Linhas[Y]) {
            const auto* Fonte = reinterpret_cast<const QRgb*>(Origem.constScanLine(Linha.Indice));
            for (Integer X = 0; X < W; ++X) {
                for (const TPeso& Coluna : Colunas[X]) {
                    const QRgb P = Fonte[Coluna.Indice];
                    const float Peso = Linha.Peso * Coluna.Peso * F;
                    R[X] += static_cast<float>(qRed(P)) * Peso;
                    G[X] += static_cast<float>(qGreen(P)) * Peso;
                    B[X] += static_cast<float>(qBlue(P)) * Peso;
                }
            }
        }
        auto* Alvo = reinterpret_cast<QRgb*>(Destino.scanLine(Y));
        for (Integer X = 0; X < W; ++X) {
            // The cast drops the fraction, and the clamp keeps sums that rounding has pushed past
            // 255 within a byte.
            Alvo[X] = qRgb(std::clamp(static_cast<int>(R[X]), 0, 255), std::clamp(static_cast<int>(G[X]), 0, 255),
                           std::clamp(static_cast<int>(B[X]), 0, 255));
        }
    }
    ADestino->AssignImage(Destino);
    ADestino->SetPixelFormat(pf24bit);
}

void ReduzirJPEG(const QString& AArquivo, Integer ATamanho) {
    TJPEGImage Jpeg;
    Jpeg.LoadFromFile(AArquivo);
    if (Jpeg.Empty()) {
        throw EInvalidGraphic(QStringLiteral("Imagem JPEG inválida"));
    }
    VerificarLado(Jpeg.Width(), Jpeg.Height());
    TBitmap Origem;
    Origem.Assign(&Jpeg);
    const Integer W = Jpeg.Width();
    const Integer H = Jpeg.Height();
    TBitmap Destino;
    Destino.SetPixelFormat(pf24bit);
    // The longer side becomes ATamanho: 4000 x 3000 with 800 gives 800 x 600. An image already
    // smaller than that is enlarged.
    if (W < H) {
        Destino.SetSize(static_cast<Integer>(std::lround(static_cast<double>(ATamanho) * W / H)), ATamanho);
    } else {
        Destino.SetSize(ATamanho, static_cast<Integer>(std::lround(static_cast<double>(ATamanho) * H / W)));
    }
    ReduzirBitmap(&Origem, &Destino);
    const QFileInfo Info(AArquivo);
    const QString Pasta = Info.absolutePath() + QDir::separator();
    if (!SalvarBitmapJPEG(&Destino, Pasta, Info.fileName(), 80)) {
        const QString Reserva = Pasta + Info.completeBaseName() + QStringLiteral(".$$$");
        // When saving fails, a file with the same base name and the extension .$$$ takes the place
        // of the source, if there is one. The removal comes first because QFile::rename does not
        // overwrite an existing file.
        if (QFile::exists(Reserva)) {
            QFile::remove(AArquivo);
            QFile::rename(Reserva, AArquivo);
        }
    }
}

}  // namespace nUtilImagem
