/*
 * Compresses and expands streams in the -lh5- format: matches against an 8 KB dictionary, coded in
 * blocks that each carry their own Huffman tables. The compressor collects literals and matches in
 * a block buffer, builds the codes from their counts and sends tables and codes together; the
 * expander reads the tables first and then copies out of its dictionary. Both XOR the packed bytes
 * with a repeating four-byte key and take the CRC over the plain bytes, so the two checksums can
 * be compared. A coder object serves one run, since its window, bit buffer and counters are set up
 * only at construction.
 */
#include "viewer/nrwLzh.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace nrwLzh {

namespace {

// -lh5- parameters.
constexpr int DICBIT = 13;
constexpr int DICSIZ = 1 << DICBIT;                 // sliding dictionary
constexpr int MAXMATCH = 256;                       // longest match
constexpr int THRESHOLD = 3;                        // shortest match
// Codes 0..255 are literals; a match of length L is code L + 253, so length 3 becomes 256 and
// length 256 becomes 509.
constexpr int NC = 255 + MAXMATCH + 2 - THRESHOLD;  // literals and lengths: 510
constexpr int CBIT = 9;                             // bits of the character-length count
// A class is the bit length of the distance minus one. That value stays below 8,192, which gives
// classes 0..13.
constexpr int NP = DICBIT + 1;                      // position classes: 14
constexpr int PBIT = 4;
constexpr int NT = 16 + 3;  // code-length alphabet: 19
constexpr int TBIT = 5;
// The code-length code and the position code take turns in the same arrays, so these are sized for
// the larger alphabet.
constexpr int NPT = NT > NP ? NT : NP;

constexpr int TRECHO = 8192;                // input chunks and output buffer
constexpr int CODEBUF = 16 * 1024;          // codes of one block
// The limit is tested before a group opens. A group takes one flag byte and up to eight codes of
// three bytes, so one opened at 16,359 ends exactly at 16,384.
constexpr int CODELIMIT = CODEBUF - 3 * 8;  // 16,360: a block is sent from here on

constexpr int CTABLEBITS = 12;
constexpr int PTTABLEBITS = 8;

const QString MsgTabelaRuim = QStringLiteral("Decodificação Ruim da tabela em arquivo!");

// The expander catches this exception type to tell damaged tables from input that merely ended
// early, so each table error has to go through here.
[[noreturn]] void TabelaRuim() {
    throw ELZHBADDECODETABLE(MsgTabelaRuim);
}

// Lookup table of the bit-reflected CRC-16 with polynomial 0xA001, worked out at compile time.
// Each entry is the remainder of one byte after eight shifts, for example T[1] = 0xC0C1.
struct TTabelaCrc {
    Word T[256];
    constexpr TTabelaCrc() : T{} {
        for (int I = 0; I < 256; ++I) {
            Word R = static_cast<Word>(I);
            for (int K = 0; K < 8; ++K) {
                R = (R & 1) ? static_cast<Word>((R >> 1) ^ 0xA001) : static_cast<Word>(R >> 1);
            }
            T[I] = R;
        }
    }
};
constexpr TTabelaCrc TabelaCrc;

// Crc is the running value: passing the last result back in continues the checksum over the next
// chunk.
inline Word CrcBytes(const Byte* P, Int64 N, Word Crc) {
    for (Int64 I = 0; I < N; ++I) {
        Crc = static_cast<Word>((Crc >> 8) ^ TabelaCrc.T[(Crc ^ P[I]) & 0xFF]);
    }
    return Crc;
}

// Gives 0 for 0, 1 for 1, 3 for 5 and 13 for 8,191. Both the position statistics and the block
// writer use it to choose the class.
inline int BitLength(unsigned V) {
    int C = 0;
    while (V) {
        V >>= 1;
        ++C;
    }
    return C;
}

// --- Huffman code construction (encoder) ------------------------------------------------------------

// Builds code lengths (at most 16 bits) and canonical codes from frequencies, in the order of the
// reference coder: a binary heap where ties keep the earlier entry, leaves collected in the order
// they leave the heap, the longest lengths given to the leaves that left first.
class TArvore {
public:
    // Freq holds 2*N-1 entries (internal nodes are stored after the symbols). Returns the root;
    // a root below N means at most one symbol is present, which gets length 0 and code 0.
    int Construir(int N, Word* Freq, Byte* Len, Word* Code) {
        FN = N;
        FFreq = Freq;
        // Internal nodes are numbered from N on, so an index below N is a leaf throughout this
        // class and for the callers that test the root.
        int Avail = N;
        FHeapSize = 0;
        // With no symbol present this 0 is returned as the root. The frequency found there is 0,
        // which is how EnviarBloco notices an empty block.
        FHeap[1] = 0;
        for (int I = 0; I < N; ++I) {
            Len[I] = 0;
            if (Freq[I]) {
                FHeap[++FHeapSize] = static_cast<short>(I);
            }
        }
        if (FHeapSize < 2) {
            Code[FHeap[1]] = 0;
            return FHeap[1];
        }
        for (int I = FHeapSize / 2; I >= 1; --I) {
            Descer(I);
        }
        int Ordem = 0;  // leaves in the order they leave the heap, kept in Code for now
        int K = 0;
        // Each round joins the two lightest entries. The first is taken off the heap, while the
        // second is overwritten at the top by the new node, so the heap shrinks by one. The root's
        // frequency ends as the sum of all symbols.
        do {
            const int I = FHeap[1];
            if (I < N) {
                Code[Ordem++] = static_cast<Word>(I);
            }
            FHeap[1] = FHeap[FHeapSize--];
            Descer(1);
            const int J = FHeap[1];
            if (J < N) {
                Code[Ordem++] = static_cast<Word>(J);
            }
            K = Avail++;
            Freq[K] = static_cast<Word>(Freq[I] + Freq[J]);
            FHeap[1] = static_cast<short>(K);
            Descer(1);
            FLeft[K] = static_cast<Word>(I);
            FRight[K] = static_cast<Word>(J);
        } while (FHeapSize > 1);
        // Code still holds the leaf order here and becomes the code table only in the next call,
        // which also needs the counts in FLenCnt. The two calls cannot change places.
        FazerComprimentos(K, Code, Len);
        FazerCodigos(N, Len, Code);
        return K;
    }

private:
    void Descer(int I) {
        const int K = FHeap[I];
        int J;
        while ((J = 2 * I) <= FHeapSize) {
            if (J < FHeapSize && FFreq[FHeap[J]] > FFreq[FHeap[J + 1]]) {
                ++J;
            }
            if (FFreq[K] <= FFreq[FHeap[J]]) {
                break;
            }
            FHeap[I] = FHeap[J];
            I = J;
        }
        FHeap[I] = static_cast<short>(K);
    }

    void FazerComprimentos(int Raiz, const Word* Ordem, Byte* Len) {
        std::fill(std::begin(FLenCnt), std::end(FLenCnt), 0);
        // Depth-first walk with an explicit stack; leaves below depth 16 count at 16.
        int Topo = 0;
        FPilha[Topo++] = {Raiz, 0};
        while (Topo > 0) {
            const TNo No = FPilha[--Topo];
            if (No.Indice < FN) {
                ++FLenCnt[std::min(No.Profundidade, 16)];
            } else {
                FPilha[Topo++] = {FRight[No.Indice], No.Profundidade + 1};
                FPilha[Topo++] = {FLeft[No.Indice], No.Profundidade + 1};
            }
        }
        // Measures how much of the 16-bit code space the lengths take: a code of length 1 counts
        // 32,768, one of length 16 counts 1. A complete code gives exactly 65,536, and leaves cut
        // off at 16 push the sum above it.
        unsigned Cum = 0;
        for (int I = 16; I > 0; --I) {
            Cum += static_cast<unsigned>(FLenCnt[I]) << (16 - I);
        }
        // Each round drops one leaf of length 16 and splits a shorter leaf into two that are one
        // bit longer. The number of leaves stays the same and the sum falls by exactly one. Two
        // leaves at depth 17, counted at 16, give 65,537 and need one round.
        while (Cum != (1U << 16)) {  // too deep: move leaves up until the code is complete
            --FLenCnt[16];
            for (int I = 15; I > 0; --I) {
                if (FLenCnt[I] != 0) {
                    --FLenCnt[I];
                    FLenCnt[I + 1] += 2;
                    break;
                }
            }
            --Cum;
        }
        int P = 0;
        for (int I = 16; I > 0; --I) {
            for (int K = FLenCnt[I]; K > 0; --K) {
                Len[Ordem[P++]] = static_cast<Byte>(I);
            }
        }
    }

    // Codes of one length are consecutive numbers in symbol order, and each length starts at twice
    // the end of the one before. Lengths 1, 2, 2 give 0, 10 and 11 in binary. The expander
    // rebuilds the same codes from the lengths alone.
    void FazerCodigos(int N, const Byte* Len, Word* Code) const {
        Word Start[18];
        Start[1] = 0;
        for (int I = 1; I <= 16; ++I) {
            Start[I + 1] = static_cast<Word>((Start[I] + FLenCnt[I]) << 1);
        }
        for (int I = 0; I < N; ++I) {
            Code[I] = Len[I] ? Start[Len[I]]++ : 0;
        }
    }

    struct TNo {
        int Indice;
        int Profundidade;
    };

    int FN = 0;
    Word* FFreq = nullptr;
    int FHeapSize = 0;
    short FHeap[NC + 1] = {};
    Word FLeft[2 * NC - 1] = {};
    Word FRight[2 * NC - 1] = {};
    int FLenCnt[17] = {};
    TNo FPilha[2 * NC] = {};
};

// --- Encoder ------------------------------------------------------------------------------------------

class TCompactador {
public:
    TCompactador(TStream& Entrada, Int64 Tamanho, TStream& Saida, Cardinal Chave,
                 const TProgressoPeca& Progresso)
        : FEntrada(Entrada), FSaida(Saida), FRestanteEntrada(Tamanho), FProgresso(Progresso) {
        // The key is used lowest byte first: 0x04030201 gives the bytes 1, 2, 3, 4. The expander
        // has to split it the same way.
        for (int I = 0; I < 4; ++I) {
            FChave[I] = static_cast<Byte>(Chave >> (8 * I));
        }
        // Window positions stay below 16,384, so 0xFFFF cannot be mistaken for one and marks the
        // end of a chain.
        std::fill(std::begin(FHead), std::end(FHead), NIL);
        std::fill(std::begin(FPrev), std::end(FPrev), NIL);
    }

    TResultado Executar() {
        // Reference parsing: the match found at each position is kept only when the match at
        // the next position is not longer.
        FRestante = static_cast<int>(Ler(FTexto + DICSIZ, DICSIZ + MAXMATCH));
        // Text enters in the upper half, and the lower half later holds the history. The extra
        // MAXMATCH bytes read beyond it give even the last position before a slide a full 256
        // bytes to compare.
        FPos = DICSIZ;
        Procurar();
        while (FRestante > 0) {
            const int UltimoLen = FMatchLen;
            const int UltimoPos = FMatchPos;
            Avancar(true);
            // FPos is already one past the position being decided. If the match here is longer,
            // the earlier byte goes out as a literal and the new match is weighed in the next
            // round.
            if (FMatchLen > UltimoLen || UltimoLen < THRESHOLD) {
                Saida(FTexto[FPos - 1], 0);
            } else {
                // The position sent is the distance minus one; the 2 also makes up for FPos having
                // moved on. The mask cancels a slide in between: a match at 16,373 for position
                // 16,383 leaves FPos at 8,192, and 8,192 - 16,373 - 2 masked is 9, for distance
                // 10.
                Saida(static_cast<unsigned>(UltimoLen + (256 - THRESHOLD)),
                      static_cast<unsigned>(FPos - UltimoPos - 2) & (DICSIZ - 1));
                // One byte of the match was passed by the look-ahead, so UltimoLen - 1 remain.
                // They are entered into the chains without a search, except for the last step,
                // which finds the match for the first byte after this one.
                for (int K = UltimoLen - 1; K > 0; --K) {
                    Avancar(K == 1);
                }
            }
        }
        EnviarBloco();
        // Seven zero bits push the last code bits out in a whole byte; what may remain is zeros,
        // filled up to one more byte. With 3 bits pending, 3 + 7 makes one byte and leaves 2, so a
        // second byte follows.
        PutBits(7, 0);
        if (FBits > 0) {
            EmitirByte(static_cast<Byte>(FAcc << (8 - FBits)));
            FBits = 0;
        }
        // FEscritos grows only when the buffer is written, so this must come before the result is
        // built.
        Descarregar();
        return {FCrc, FEscritos, FBlocos};
    }

private:
    static constexpr Word NIL = 0xFFFF;
    static constexpr int HASHBITS = 15;
    static constexpr int HASHSIZE = 1 << HASHBITS;
    static constexpr int MAXCADEIA = 96;  // candidates tried per position
    static constexpr int BASTANTE = 64;   // a match this long shortens the search

    // Up to N input bytes into Dest, through the chunk buffer; fewer only at the end of input.
    Int64 Ler(Byte* Dest, Int64 N) {
        Int64 Feitos = 0;
        while (Feitos < N) {
            if (FEntPos == FEntLen) {
                if (FRestanteEntrada <= 0) {
                    break;
                }
                const int Trecho = static_cast<int>(std::min<Int64>(TRECHO, FRestanteEntrada));
                FEntrada.ReadBuffer(FEnt, Trecho);
                FRestanteEntrada -= Trecho;
                // The checksum covers the plain bytes as they are read, before any coding.
                FCrc = CrcBytes(FEnt, Trecho, FCrc);
                FEntPos = 0;
                FEntLen = Trecho;
                // Progress counts plain bytes here, whereas the expander reports packed ones.
                if (FProgresso) {
                    FProgresso(Trecho);
                }
            }
            const int K = static_cast<int>(std::min<Int64>(N - Feitos, FEntLen - FEntPos));
            std::memcpy(Dest + Feitos, FEnt + FEntPos, static_cast<size_t>(K));
            FEntPos += K;
            Feitos += K;
        }
        return Feitos;
    }

    // Reads three bytes at P, so callers must have at least THRESHOLD bytes left. The top 15 bits
    // of the product choose the chain.
    static unsigned Hash(const Byte* P) {
        const unsigned V = (static_cast<unsigned>(P[0]) << 16) | (static_cast<unsigned>(P[1]) << 8) | P[2];
        return (V * 2654435761U) >> (32 - HASHBITS);
    }

    // Next position: slides the window when the upper half is used up; with Buscar the match at
    // the new position is searched, else the position is only entered into the hash chains.
    void Avancar(bool Buscar) {
        --FRestante;
        if (++FPos == 2 * DICSIZ) {
            // The upper half and its look-ahead move to the start. Source and target share
            // MAXMATCH bytes, which is why this is memmove. Ler then refills behind the moved
            // look-ahead, adding 0 at the end of the input.
            std::memmove(FTexto, FTexto + DICSIZ, DICSIZ + MAXMATCH);
            FRestante += static_cast<int>(Ler(FTexto + DICSIZ + MAXMATCH, DICSIZ));
            FPos = DICSIZ;
            // Stored positions follow the moved text; those in the discarded half become NIL. The
            // slots of FPrev stay where they are, because a position modulo DICSIZ does not change
            // when DICSIZ is subtracted.
            for (Word& H : FHead) {
                H = (H == NIL || H < DICSIZ) ? NIL : static_cast<Word>(H - DICSIZ);
            }
            for (Word& P : FPrev) {
                P = (P == NIL || P < DICSIZ) ? NIL : static_cast<Word>(P - DICSIZ);
            }
        }
        if (Buscar) {
            Procurar();
        } else if (FRestante >= THRESHOLD) {
            const unsigned H = Hash(FTexto + FPos);
            FPrev[FPos & (DICSIZ - 1)] = FHead[H];
            FHead[H] = static_cast<Word>(FPos);
        }
    }

    // Longest match at FPos among the chain's most recent candidates (distance 1..DICSIZ-1, at
    // most the bytes left), then FPos joins its chain. Matches shorter than THRESHOLD count as 0.
    void Procurar() {
        FMatchLen = 0;
        if (FRestante < THRESHOLD) {
            return;
        }
        const int Max = std::min(FRestante, MAXMATCH);
        const Byte* Atual = FTexto + FPos;
        const unsigned H = Hash(Atual);
        // Within this distance a candidate's FPrev slot is still its own, because only the
        // position 8,192 further on would reuse it. Older links are stale, so the walk stops
        // there.
        const int Limite = FPos - (DICSIZ - 1);
        int Melhor = THRESHOLD - 1;
        int Cadeia = MAXCADEIA;
        for (Word C = FHead[H]; C != NIL && C >= Limite && Cadeia > 0; C = FPrev[C & (DICSIZ - 1)]) {
            --Cadeia;
            const Byte* Cand = FTexto + C;
            // The byte at index Melhor is tested first: a candidate that differs there cannot beat
            // the best length so far. Melhor starts at 2, so the third byte is checked from the
            // beginning.
            if (Cand[Melhor] != Atual[Melhor] || Cand[0] != Atual[0] || Cand[1] != Atual[1]) {
                continue;
            }
            const int Len = Comparar(Cand, Atual, Max);
            if (Len > Melhor) {
                Melhor = Len;
                FMatchPos = C;
                // Nothing longer is possible, and leaving here also keeps the index Melhor inside
                // the bytes that are left.
                if (Len >= Max) {
                    break;
                }
                // A match of 64 or more is good enough to try at most 12 further candidates, which
                // limits the time spent on repetitive data.
                if (Len >= BASTANTE) {
                    Cadeia = std::min(Cadeia, MAXCADEIA / 8);
                }
            }
        }
        if (Melhor >= THRESHOLD) {
            FMatchLen = Melhor;
        }
        // FPos is entered after the search, otherwise it would find itself at distance 0.
        FPrev[FPos & (DICSIZ - 1)] = FHead[H];
        FHead[H] = static_cast<Word>(FPos);
    }

    static int Comparar(const Byte* A, const Byte* B, int Max) {
        int N = 0;
        // Compares eight bytes at a time. In little-endian order the lowest set bit of the XOR
        // lies in the first differing byte: 16 trailing zero bits mean that two bytes agree. The
        // loop condition keeps the result within Max.
        while (N + 8 <= Max) {
            std::uint64_t X, Y;
            std::memcpy(&X, A + N, 8);
            std::memcpy(&Y, B + N, 8);
            if (X != Y) {
                return N + (__builtin_ctzll(X ^ Y) >> 3);
            }
            N += 8;
        }
        while (N < Max && A[N] == B[N]) {
            ++N;
        }
        return N;
    }

    // One code into the block buffer: a flag byte per eight codes (bit set for a match), the
    // literal or length code's low byte, and for a match the position in two bytes.
    void Saida(unsigned C, unsigned P) {
        // FMask starts at 0, so the very first code opens a group. While coding goes on a block is
        // sent only between groups, because EnviarBloco expects a flag byte at every eighth code
        // counted from the start of the buffer.
        if ((FMask >>= 1) == 0) {
            FMask = 0x80;
            if (FCodePos >= CODELIMIT) {
                EnviarBloco();
                FCodePos = 0;
            }
            FFlagPos = FCodePos++;
            FCodes[FFlagPos] = 0;
        }
        FCodes[FCodePos++] = static_cast<Byte>(C);
        ++FCFreq[C];
        if (C >= 256) {
            FCodes[FFlagPos] |= static_cast<Byte>(FMask);
            FCodes[FCodePos++] = static_cast<Byte>(P >> 8);
            FCodes[FCodePos++] = static_cast<Byte>(P);
            // Only the class is Huffman-coded, so only the class is counted; the remaining bits of
            // P are sent as they are.
            ++FPFreq[BitLength(P)];
        }
    }

    // Counts the symbols that EscreverCLen will write for FCLen. Both must split runs of zeros
    // alike, or a symbol would be written that has no code. Symbols 0..2 stand for zero runs, and
    // length K is symbol K + 2.
    void ContarTFreq() {
        std::fill(FTFreq, FTFreq + NT, 0);
        int N = NC;
        while (N > 0 && FCLen[N - 1] == 0) {
            --N;
        }
        int I = 0;
        while (I < N) {
            const int K = FCLen[I++];
            if (K == 0) {
                int Count = 1;
                while (I < N && FCLen[I] == 0) {
                    ++I;
                    ++Count;
                }
                if (Count <= 2) {
                    FTFreq[0] = static_cast<Word>(FTFreq[0] + Count);
                } else if (Count <= 18) {
                    ++FTFreq[1];
                } else if (Count == 19) {
                    ++FTFreq[0];
                    ++FTFreq[1];
                } else {
                    ++FTFreq[2];
                }
            } else {
                ++FTFreq[K + 2];
            }
        }
    }

    void EscreverPtLen(int N, int NBit, int Especial) {
        while (N > 0 && FPtLen[N - 1] == 0) {
            --N;
        }
        PutBits(NBit, static_cast<unsigned>(N));
        int I = 0;
        while (I < N) {
            const int K = FPtLen[I++];
            if (K <= 6) {
                PutBits(3, static_cast<unsigned>(K));
            } else {
                // Longer lengths are written as ones closed by a zero: 7 is 1110 and 9 is 111110,
                // so the reader can count the ones.
                PutBits(K - 3, (1U << (K - 3)) - 2);
            }
            if (I == Especial) {
                while (I < 6 && FPtLen[I] == 0) {
                    ++I;
                }
                PutBits(2, static_cast<unsigned>(I - 3) & 3);
            }
        }
    }

    void EscreverCLen() {
        int N = NC;
        while (N > 0 && FCLen[N - 1] == 0) {
            --N;
        }
        PutBits(CBIT, static_cast<unsigned>(N));
        int I = 0;
        while (I < N) {
            const int K = FCLen[I++];
            if (K == 0) {
                int Count = 1;
                while (I < N && FCLen[I] == 0) {
                    ++I;
                    ++Count;
                }
                if (Count <= 2) {
                    for (int J = 0; J < Count; ++J) {
                        PutBits(FPtLen[0], FPtCode[0]);
                    }
                } else if (Count <= 18) {
                    PutBits(FPtLen[1], FPtCode[1]);
                    PutBits(4, static_cast<unsigned>(Count - 3));
                } else if (Count == 19) {
                    // The four-bit run covers 3..18 and the nine-bit run starts at 20, so 19 zeros
                    // are sent as one single zero and a run of 18.
                    PutBits(FPtLen[0], FPtCode[0]);
                    PutBits(FPtLen[1], FPtCode[1]);
                    PutBits(4, 15);
                } else {
                    PutBits(FPtLen[2], FPtCode[2]);
                    PutBits(CBIT, static_cast<unsigned>(Count - 20));
                }
            } else {
                PutBits(FPtLen[K + 2], FPtCode[K + 2]);
            }
        }
    }

    void EnviarBloco() {
        int Raiz = FArvore.Construir(NC, FCFreq, FCLen, FCCode);
        // The root's frequency is the number of codes in the block, also when the root is the only
        // symbol. CODEBUF keeps it well within the 16 bits written below.
        const unsigned Size = FCFreq[Raiz];
        if (Size == 0) {
            return;  // nothing coded since the last block
        }
        ++FBlocos;
        PutBits(16, Size);
        if (Raiz >= NC) {
            ContarTFreq();
            Raiz = FArvore.Construir(NT, FTFreq, FPtLen, FPtCode);
            if (Raiz >= NT) {
                EscreverPtLen(NT, TBIT, 3);
            } else {
                PutBits(TBIT, 0);
                PutBits(TBIT, static_cast<unsigned>(Raiz));
            }
            EscreverCLen();
        } else {
            // A block with one single symbol names it after empty table headers. Its code has
            // length 0, so the codes that follow take no bits for it.
            PutBits(TBIT, 0);
            PutBits(TBIT, 0);
            PutBits(CBIT, 0);
            PutBits(CBIT, static_cast<unsigned>(Raiz));
        }
        // This overwrites FPtLen and FPtCode, so the character lengths, which are written with the
        // previous contents, must already be out.
        Raiz = FArvore.Construir(NP, FPFreq, FPtLen, FPtCode);
        if (Raiz >= NP) {
            EscreverPtLen(NP, PBIT, -1);
        } else {
            PutBits(PBIT, 0);
            PutBits(PBIT, static_cast<unsigned>(Raiz));
        }
        int Pos = 0;
        unsigned Flags = 0;
        for (unsigned I = 0; I < Size; ++I) {
            if (I % 8 == 0) {
                Flags = FCodes[Pos++];
            } else {
                Flags <<= 1;
            }
            // Replays the buffered codes; the current flag is always in the top bit. The 256 that
            // Saida cut off from a match code is added back here.
            if (Flags & 0x80) {
                const unsigned C = FCodes[Pos++] + 256U;
                PutBits(FCLen[C], FCCode[C]);
                unsigned P = static_cast<unsigned>(FCodes[Pos++]) << 8;
                P += FCodes[Pos++];
                const int Classe = BitLength(P);
                PutBits(FPtLen[Classe], FPtCode[Classe]);
                // The highest set bit follows from the class and is not sent. For P = 5 the class
                // is 3, and the two low bits, 01, go out.
                if (Classe > 1) {
                    PutBits(Classe - 1, P & (0xFFFFU >> (17 - Classe)));
                }
            } else {
                const unsigned C = FCodes[Pos++];
                PutBits(FCLen[C], FCCode[C]);
            }
        }
        // Just the symbol counts are cleared; the node entries behind them are written afresh by
        // Construir before it reads them.
        std::fill(FCFreq, FCFreq + NC, 0);
        std::fill(FPFreq, FPFreq + NP, 0);
    }

    void PutBits(int N, unsigned X) {
        if (N == 0) {
            return;
        }
        // New bits enter at the low end, and FBits tells how many are pending. Bits already sent
        // drift upwards and are cut off by the cast to Byte.
        FAcc = (FAcc << N) | (X & ((1U << N) - 1));
        FBits += N;
        while (FBits >= 8) {
            FBits -= 8;
            EmitirByte(static_cast<Byte>(FAcc >> FBits));
        }
    }

    void EmitirByte(Byte B) {
        // The key index runs on across buffers and blocks, so the fifth byte uses the first key
        // byte again. Wrapping does no harm, since 2^32 is a multiple of 4.
        FSai[FSaiLen++] = static_cast<Byte>(B ^ FChave[FChaveIdx++ & 3]);
        if (FSaiLen == TRECHO) {
            Descarregar();
        }
    }

    void Descarregar() {
        if (FSaiLen > 0) {
            FSaida.WriteBuffer(FSai, FSaiLen);
            FEscritos += FSaiLen;
            FSaiLen = 0;
        }
    }

    TStream& FEntrada;
    TStream& FSaida;
    Int64 FRestanteEntrada;
    // Held by reference, so the callback must outlive the coder; Compactar ends the coder before
    // it returns.
    const TProgressoPeca& FProgresso;
    Byte FChave[4] = {};
    unsigned FChaveIdx = 0;
    Word FCrc = 0;
    Int64 FEscritos = 0;
    Int64 FBlocos = 0;

    // Match finder.
    Byte FTexto[2 * DICSIZ + MAXMATCH + 8] = {};
    // FHead holds the latest position for each hash and FPrev, indexed by position modulo DICSIZ,
    // the one before it. Together they form chains running from recent to old.
    Word FHead[HASHSIZE];
    Word FPrev[DICSIZ];
    int FPos = 0;
    int FRestante = 0;  // input bytes from FPos on
    int FMatchLen = 0;
    int FMatchPos = 0;

    // Input chunks and output buffer.
    Byte FEnt[TRECHO] = {};
    int FEntPos = 0;
    int FEntLen = 0;
    Byte FSai[TRECHO] = {};
    int FSaiLen = 0;
    std::uint64_t FAcc = 0;
    int FBits = 0;

    // Block buffer and its statistics.
    Byte FCodes[CODEBUF] = {};
    int FCodePos = 0;
    int FFlagPos = 0;
    unsigned FMask = 0;
    // The frequency arrays have 2 * N - 1 entries because Construir stores the internal nodes
    // behind the symbols.
    Word FCFreq[2 * NC - 1] = {};
    Word FPFreq[2 * NP - 1] = {};
    Word FTFreq[2 * NT - 1] = {};
    Byte FCLen[NC] = {};
    Word FCCode[NC] = {};
    Byte FPtLen[NPT] = {};
    Word FPtCode[NPT] = {};
    TArvore FArvore;
};

// --- Decoder ------------------------------------------------------------------------------------------

constexpr Word SEMNO = 0xFFFF;

// Lookup table of TableBits bits for a canonical code with lengths Len[0..NChar); codes longer
// than TableBits continue in a binary tree whose nodes are numbered from NChar on. Lengths must
// be 0..16 and fill the code space exactly.
void FazerTabela(int NChar, const Byte* Len, int TableBits, Word* Table, Word* Left, Word* Right) {
    unsigned Count[17] = {};
    for (int I = 0; I < NChar; ++I) {
        ++Count[Len[I]];
    }
    unsigned Start[18];
    Start[1] = 0;
    for (int I = 1; I <= 16; ++I) {
        Start[I + 1] = Start[I] + (Count[I] << (16 - I));
    }
    // The codes must end exactly at 65,536. A smaller sum leaves bit patterns without a symbol, a
    // larger one makes codes overlap. Lengths 1, 2, 2 give 32,768 + 16,384 + 16,384 and pass.
    if (Start[17] != (1U << 16)) {
        TabelaRuim();
    }
    const int Tam = 1 << TableBits;
    const int Jut = 16 - TableBits;
    std::fill(Table, Table + Tam, SEMNO);
    int Avail = NChar;
    const int MaxNos = 2 * NChar - 1;
    for (int Ch = 0; Ch < NChar; ++Ch) {
        const int L = Len[Ch];
        if (L == 0) {
            continue;
        }
        const unsigned Codigo = Start[L];  // left-aligned in 16 bits
        Start[L] += 1U << (16 - L);
        if (L <= TableBits) {
            // A short code fills each slot that begins with its bits: a 2-bit code takes 64 of the
            // 256 entries of an 8-bit table. One lookup then finds it whatever bits follow.
            const unsigned De = Codigo >> Jut;
            const unsigned Ate = De + (1U << (TableBits - L));
            for (unsigned I = De; I < Ate; ++I) {
                Table[I] = static_cast<Word>(Ch);
            }
        } else {
            // The first TableBits bits choose the slot, and each further bit goes down one tree
            // level. A 14-bit code in the 12-bit table uses bits 3 and 2 of its left-aligned
            // value. P always points at the link to fill next.
            Word* P = &Table[Codigo >> Jut];
            for (int Bit = 15 - TableBits; Bit >= 16 - L; --Bit) {
                if (*P == SEMNO) {
                    if (Avail >= MaxNos) {
                        TabelaRuim();
                    }
                    Left[Avail] = Right[Avail] = SEMNO;
                    *P = static_cast<Word>(Avail++);
                } else if (*P < NChar) {
                    TabelaRuim();
                }
                P = ((Codigo >> Bit) & 1) ? &Right[*P] : &Left[*P];
            }
            if (*P != SEMNO) {
                TabelaRuim();
            }
            *P = static_cast<Word>(Ch);
        }
    }
}

class TExpansor {
public:
    TExpansor(TStream& Entrada, Int64 TamanhoCompactado, TStream& Saida, Int64 TamanhoExpandido,
              Cardinal Chave, const TProgressoPeca& Progresso)
        : FEntrada(Entrada),
          FSaida(Saida),
          FRestanteEntrada(std::max<Int64>(0, TamanhoCompactado)),
          FTotal(std::max<Int64>(0, TamanhoExpandido)),
          FProgresso(Progresso) {
        for (int I = 0; I < 4; ++I) {
            FChave[I] = static_cast<Byte>(Chave >> (8 * I));
        }
        // Gives defined bytes to a distance that reaches back before the first output.
        std::memset(FDic, 0x20, sizeof FDic);
    }

    TResultado Executar() {
        Int64 Falta = FTotal;
        while (Falta > 0) {
            if (FBlockSize == 0) {
                // Each block starts with its number of codes, followed by the three tables in the
                // order EnviarBloco writes them. The first and third share FPtTable, so the
                // character lengths must be read between them.
                FBlockSize = GetBits(16);
                if (FBlockSize == 0) {
                    break;  // a block of no codes: nothing further can come out
                }
                ++FBlocos;
                try {
                    LerPtLen(NT, TBIT, 3);
                    LerCLen();
                    LerPtLen(NP, PBIT, -1);
                } catch (const ELZHBADDECODETABLE&) {
                    if (Esgotado()) {
                        break;  // cut short, not damaged: the bytes so far are the answer
                    }
                    throw;
                }
                if (Esgotado()) {
                    break;
                }
            }
            --FBlockSize;
            // One refill covers a whole code: at most 16 bits for the character, 16 for the
            // position class and 12 extra bits, 44 of the 57 available.
            Encher();
            const unsigned C = DecodificarC();
            if (C < 256) {
                // A code that used padding bits is dropped before it can produce output.
                if (Esgotado()) {
                    break;
                }
                Emitir(static_cast<Byte>(C));
                --Falta;
            } else {
                const unsigned P = DecodificarP();
                if (Esgotado()) {
                    break;
                }
                // The last match is shortened to what is still missing, so the output never
                // exceeds FTotal.
                const int Len = static_cast<int>(std::min<Int64>(C - (256 - THRESHOLD), Falta));
                // P = 0 means the byte just written. The unsigned difference may wrap below zero;
                // Copiar masks it back into the dictionary.
                Copiar(static_cast<unsigned>(FDicPos) - P - 1, Len);
                Falta -= Len;
            }
        }
        // Full dictionaries were written as they filled up, so only the part since the last wrap
        // is still due.
        if (FDicPos > 0) {
            Gravar(FDicPos);
        }
        // Whatever packed bytes are left belong to this run: take them (and report them).
        while (FRestanteEntrada > 0 && !FFimEntrada) {
            FEntPos = FEntLen;
            LerPeca();
        }
        return {FCrc, FEscritos, FBlocos};
    }

private:
    // The next chunk of packed input; at its end FFimEntrada.
    void LerPeca() {
        if (FRestanteEntrada <= 0) {
            FFimEntrada = true;
            return;
        }
        const Int64 Quer = std::min<Int64>(TRECHO, FRestanteEntrada);
        // A read may bring fewer bytes than asked; the rest is fetched by a later call, and a read
        // of nothing ends the input even if bytes were still expected.
        const Int64 N = FEntrada.Read(FEnt, Quer);
        if (N <= 0) {
            FFimEntrada = true;
            return;
        }
        FRestanteEntrada -= N;
        if (FChave[0] | FChave[1] | FChave[2] | FChave[3]) {
            for (Int64 I = 0; I < N; ++I) {
                FEnt[I] ^= FChave[FChaveIdx++ & 3];
            }
        }
        FEntPos = 0;
        FEntLen = static_cast<int>(N);
        if (FProgresso) {
            FProgresso(N);
        }
    }

    // Tops the bit buffer up to at least 57 bits; past the input's end it shifts in zeros,
    // which Esgotado tells apart.
    void Encher() {
        // Valid bits are kept at the top of FBuf, and each byte is placed right behind them.
        // FBitsReais counts only bytes really read, so comparing it with FBitsUsados shows when
        // padding was consumed.
        while (FCnt <= 56) {
            if (FEntPos == FEntLen && !FFimEntrada) {
                LerPeca();
            }
            unsigned B = 0;
            if (FEntPos < FEntLen) {
                B = FEnt[FEntPos++];
                FBitsReais += 8;
            }
            FBuf |= static_cast<std::uint64_t>(B) << (56 - FCnt);
            FCnt += 8;
        }
    }

    void Consumir(int N) {
        FBuf <<= N;
        FCnt -= N;
        FBitsUsados += N;
    }

    unsigned GetBits(int N) {
        // Shifting a 64-bit value by 64 is undefined, hence the early return.
        if (N == 0) {
            return 0;
        }
        Encher();
        const unsigned X = static_cast<unsigned>(FBuf >> (64 - N));
        Consumir(N);
        return X;
    }

    // True once more bits were taken than the packed input holds.
    bool Esgotado() const { return FFimEntrada && FBitsUsados > FBitsReais; }

    void LerPtLen(int NN, int NBit, int Especial) {
        const int N = static_cast<int>(GetBits(NBit));
        // A count of 0 announces a single symbol. Each table slot gets it and its length is 0, so
        // decoding it consumes nothing.
        if (N == 0) {
            const unsigned C = GetBits(NBit);
            if (C >= static_cast<unsigned>(NN)) {
                TabelaRuim();
            }
            std::fill(FPtLen, FPtLen + NPT, 0);
            std::fill(std::begin(FPtTable), std::end(FPtTable), static_cast<Word>(C));
            return;
        }
        if (N > NN) {
            TabelaRuim();
        }
        int I = 0;
        while (I < N) {
            Encher();
            // Three bits give lengths 0..6 directly; 111 starts a longer one, where each further 1
            // adds one. For 111110 the loop counts to 9, and 9 - 3 = 6 bits are consumed. Reaching
            // 17 means a length no code may have.
            int C = static_cast<int>(FBuf >> 61);
            if (C == 7) {
                std::uint64_t Mask = std::uint64_t(1) << 60;
                while ((FBuf & Mask) && C < 17) {
                    Mask >>= 1;
                    ++C;
                }
                if (C > 16) {
                    TabelaRuim();
                }
            }
            Consumir(C < 7 ? 3 : C - 3);
            FPtLen[I++] = static_cast<Byte>(C);
            if (I == Especial) {
                int Z = static_cast<int>(GetBits(2));
                while (--Z >= 0 && I < NN) {
                    FPtLen[I++] = 0;
                }
            }
        }
        while (I < NPT) {
            FPtLen[I++] = 0;
        }
        FazerTabela(NN, FPtLen, PTTABLEBITS, FPtTable, FPtLeft, FPtRight);
    }

    void LerCLen() {
        const int N = static_cast<int>(GetBits(CBIT));
        if (N == 0) {
            const unsigned C = GetBits(CBIT);
            if (C >= static_cast<unsigned>(NC)) {
                TabelaRuim();
            }
            std::fill(FCLen, FCLen + NC, 0);
            std::fill(std::begin(FCTable), std::end(FCTable), static_cast<Word>(C));
            return;
        }
        if (N > NC) {
            TabelaRuim();
        }
        int I = 0;
        while (I < N) {
            Encher();
            unsigned C = DecodificarPt(NT);
            if (C <= 2) {
                int Run;
                if (C == 0) {
                    Run = 1;
                } else if (C == 1) {
                    Run = static_cast<int>(GetBits(4)) + 3;
                } else {
                    Run = static_cast<int>(GetBits(CBIT)) + 20;
                }
                // Runs are checked against the alphabet size, not against N, which is enough to
                // keep the fill inside FCLen.
                if (Run > NC - I) {
                    TabelaRuim();
                }
                std::fill(FCLen + I, FCLen + I + Run, 0);
                I += Run;
            } else {
                FCLen[I++] = static_cast<Byte>(C - 2);
            }
        }
        std::fill(FCLen + I, FCLen + NC, 0);
        FazerTabela(NC, FCLen, CTABLEBITS, FCTable, FCLeft, FCRight);
    }

    // A symbol of the code-length or position code (buffer already topped up).
    unsigned DecodificarPt(int NN) {
        unsigned J = FPtTable[FBuf >> (64 - PTTABLEBITS)];
        std::uint64_t Mask = std::uint64_t(1) << (63 - PTTABLEBITS);
        // Values from NN on are tree nodes, followed one bit at a time behind the looked-up bits.
        // The walk ends at a symbol because FazerTabela accepts complete codes only. Afterwards
        // just the symbol's own length is consumed, even if the lookup saw more bits.
        while (J >= static_cast<unsigned>(NN)) {
            J = (FBuf & Mask) ? FPtRight[J] : FPtLeft[J];
            Mask >>= 1;
        }
        Consumir(FPtLen[J]);
        return J;
    }

    unsigned DecodificarC() {
        unsigned J = FCTable[FBuf >> (64 - CTABLEBITS)];
        std::uint64_t Mask = std::uint64_t(1) << (63 - CTABLEBITS);
        while (J >= static_cast<unsigned>(NC)) {
            J = (FBuf & Mask) ? FCRight[J] : FCLeft[J];
            Mask >>= 1;
        }
        Consumir(FCLen[J]);
        return J;
    }

    unsigned DecodificarP() {
        const unsigned J = DecodificarPt(NP);
        if (J <= 1) {
            return J;
        }
        // Puts back the top bit that the class implies: class 3 reads two bits, and 01 gives 4 + 1
        // = 5. Classes 0 and 1 are the values themselves.
        const int Extra = static_cast<int>(J) - 1;
        const unsigned X = static_cast<unsigned>(FBuf >> (64 - Extra));
        Consumir(Extra);
        return (1U << Extra) + X;
    }

    // The dictionary doubles as output buffer. When full it is written out and the position
    // returns to 0, but the bytes stay in place as history for later matches.
    void Emitir(Byte B) {
        FDic[FDicPos++] = B;
        if (FDicPos == DICSIZ) {
            Gravar(DICSIZ);
            FDicPos = 0;
        }
    }

    // Len bytes from dictionary position De on (taken modulo the dictionary size), in stretches
    // where neither side wraps.
    void Copiar(unsigned De, int Len) {
        De &= DICSIZ - 1;
        const unsigned Dist = (static_cast<unsigned>(FDicPos) - De) & (DICSIZ - 1);
        while (Len > 0) {
            const int K = std::min({Len, DICSIZ - FDicPos, DICSIZ - static_cast<int>(De)});
            Byte* D = FDic + FDicPos;
            const Byte* S = FDic + De;
            if (Dist == 0) {
                // a distance of the whole dictionary: the bytes are already in place
            } else if (De > static_cast<unsigned>(FDicPos) || Dist >= static_cast<unsigned>(K)) {
                std::memmove(D, S, static_cast<size_t>(K));
            } else {
                for (int I = 0; I < K; ++I) {  // overlapping: repeats the last Dist bytes
                    D[I] = S[I];
                }
            }
            FDicPos += K;
            De = (De + static_cast<unsigned>(K)) & (DICSIZ - 1);
            Len -= K;
            if (FDicPos == DICSIZ) {
                Gravar(DICSIZ);
                FDicPos = 0;
            }
        }
    }

    // Always writes from the start of the dictionary, so callers use it only at a wrap or once at
    // the end. The CRC is taken here, over the expanded bytes.
    void Gravar(int N) {
        FSaida.WriteBuffer(FDic, N);
        FCrc = CrcBytes(FDic, N, FCrc);
        FEscritos += N;
    }

    TStream& FEntrada;
    TStream& FSaida;
    Int64 FRestanteEntrada;
    Int64 FTotal;
    const TProgressoPeca& FProgresso;
    Byte FChave[4] = {};
    unsigned FChaveIdx = 0;
    Word FCrc = 0;
    Int64 FEscritos = 0;
    Int64 FBlocos = 0;

    Byte FEnt[TRECHO] = {};
    int FEntPos = 0;
    int FEntLen = 0;
    bool FFimEntrada = false;
    std::uint64_t FBuf = 0;
    int FCnt = 0;
    Int64 FBitsReais = 0;
    Int64 FBitsUsados = 0;

    Byte FDic[DICSIZ];
    int FDicPos = 0;
    unsigned FBlockSize = 0;

    Byte FCLen[NC] = {};
    Byte FPtLen[NPT] = {};
    Word FCTable[1 << CTABLEBITS] = {};
    Word FPtTable[1 << PTTABLEBITS] = {};
    Word FCLeft[2 * NC - 1] = {};
    Word FCRight[2 * NC - 1] = {};
    Word FPtLeft[2 * NPT - 1] = {};
    Word FPtRight[2 * NPT - 1] = {};
};

// Work memory of one run, whatever the sizes.
static_assert(sizeof(TCompactador) < 160 * 1024);
static_assert(sizeof(TExpansor) < 32 * 1024);

}  // namespace

Word Crc16(const void* Data, Int64 Size, Word Crc) {
    return CrcBytes(static_cast<const Byte*>(Data), Size, Crc);
}

TResultado Compactar(TStream& Entrada, Int64 Tamanho, TStream& Saida, Cardinal Chave,
                     const TProgressoPeca& Progresso) {
    // Without input nothing is written, not even the closing bits, and the result is empty.
    if (Tamanho <= 0) {
        return {};
    }
    // The coder is created on the heap because its tables are large; FHead alone takes 64 KB.
    const auto Coder = std::make_unique<TCompactador>(Entrada, Tamanho, Saida, Chave, Progresso);
    return Coder->Executar();
}

TResultado Expandir(TStream& Entrada, Int64 TamanhoCompactado, TStream& Saida, Int64 TamanhoExpandido,
                    Cardinal Chave, const TProgressoPeca& Progresso) {
    // There is no shortcut for an expanded size of 0: the packed bytes are still read past,
    // leaving the input behind this run. Input that ends early returns normally with fewer bytes
    // counted than asked for, while a damaged table raises ELZHBADDECODETABLE.
    const auto Coder =
        std::make_unique<TExpansor>(Entrada, TamanhoCompactado, Saida, TamanhoExpandido, Chave, Progresso);
    return Coder->Executar();
}

}  // namespace nrwLzh
