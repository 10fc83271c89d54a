#pragma once
// The -lh5- method of the LHA format (LZ77 over an 8,192-byte dictionary, static Huffman codes
// per block, bits most significant first) and CRC-16/ARC, for the report container.
//
//   const nrwLzh::TResultado R = nrwLzh::Compactar(Parte, Parte.Size(), Arquivo, Chave, Progresso);
//   // R.Crc: CRC-16/ARC of the part; R.Escritos: the packed bytes written at Arquivo's position
#include <functional>

#include "platform/classes/Stream.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

// A Huffman table of the packed data does not fill its code space.
TARNEX_DECLARE_EXCEPTION(ELZHBADDECODETABLE, Exception)

namespace nrwLzh {

// CRC-16/ARC (reflected 0xA001, initial 0, no final xor) of Size bytes, continuing from Crc.
Word Crc16(const void* Data, Int64 Size, Word Crc = 0);

// Called after each input chunk (at most 8,192 bytes) with that chunk's size; may raise to stop
// the run (the exception passes unchanged).
using TProgressoPeca = std::function<void(Int64 Bytes)>;

struct TResultado {
    Word Crc = 0;        // of the expanded bytes
    Int64 Escritos = 0;  // bytes written to the output
    Int64 Blocos = 0;    // Huffman blocks written (packing) or begun (expanding)
};

// Packs Tamanho bytes read from Entrada (from its position) onto Saida at its position. With a
// Chave other than 0 every packed byte is xor-ed with the key's bytes in turn, least
// significant first, starting again with the first byte for each run. An empty input writes
// nothing. Parsing follows the reference coder (a literal when the match at the next position
// is longer); matches come from hash chains over 3 bytes with a bounded search. Stream errors
// pass unchanged (EWriteError when Saida takes fewer bytes than given, EReadError when Entrada
// holds fewer than Tamanho).
TResultado Compactar(TStream& Entrada, Int64 Tamanho, TStream& Saida, Cardinal Chave,
                     const TProgressoPeca& Progresso = {});

// Expands exactly TamanhoExpandido bytes onto Saida, reading at most TamanhoCompactado bytes of
// Entrada (from its position; never more), unscrambling with Chave as Compactar scrambles. The
// dictionary starts filled with spaces. ELZHBADDECODETABLE for a table that does not fill its
// code space (or names a symbol outside its alphabet). Packed data that ends before the
// expanded size (including inside a table, or at a block count of 0) stops the run with the
// bytes written so far (Escritos below TamanhoExpandido); no input makes it loop or read outside
// its buffers. The packed bytes left after the last code are read too, so Entrada ends up
// TamanhoCompactado bytes on when it holds them. Work memory is fixed (about 30 KB; packing
// about 150 KB), whatever the sizes.
TResultado Expandir(TStream& Entrada, Int64 TamanhoCompactado, TStream& Saida, Int64 TamanhoExpandido,
                    Cardinal Chave, const TProgressoPeca& Progresso = {});

}  // namespace nrwLzh
