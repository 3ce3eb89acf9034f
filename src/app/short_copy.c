/* The program's own memcpy and memmove. The LZMA decoder copies every
 * repeated match with one of them, most of them only a few bytes long, and the system C
 * runtime's memcpy spends longer lining up a short copy than the copy itself
 * takes: about a tenth of the decoding time went there. A definition in the
 * program wins over the runtime's import when the linker resolves the name,
 * so this one serves the whole program, the decoder library included.
 *
 * This file is built without the compiler's knowledge of memcpy, which would
 * otherwise turn the loops below back into calls to memcpy. */
#include <stddef.h>
#include <stdint.h>

/* Copies upwards. Safe also when the destination lies below an overlapping
 * source: every step reads its bytes before it writes them, and no later
 * step reads below what an earlier one wrote. */
static inline __attribute__((always_inline)) void CopyForward(unsigned char* to, const unsigned char* from, size_t count) {
  if (count >= 256) {
    /* Long copies: the processor's string move is as fast as anything
     * written here, and it is on every x86. */
    size_t words = count / 4;
    __asm__ volatile("rep movsl" : "+D"(to), "+S"(from), "+c"(words) : : "memory");
    count %= 4;
  } else {
    for (; count >= 8; count -= 8, to += 8, from += 8) {
      uint32_t low, high;
      __builtin_memcpy(&low, from, 4);
      __builtin_memcpy(&high, from + 4, 4);
      __builtin_memcpy(to, &low, 4);
      __builtin_memcpy(to + 4, &high, 4);
    }
    if (count >= 4) {
      uint32_t word;
      __builtin_memcpy(&word, from, 4);
      __builtin_memcpy(to, &word, 4);
      to += 4;
      from += 4;
      count -= 4;
    }
  }
  while (count > 0) {
    *to++ = *from++;
    --count;
  }
}

void* memcpy(void* restrict destination, const void* restrict source, size_t count) {
  CopyForward(destination, source, count);
  return destination;
}

void* memmove(void* destination, const void* source, size_t count) {
  unsigned char* to = destination;
  const unsigned char* from = source;
  /* Upwards unless the destination starts inside the source. */
  if ((uintptr_t)to - (uintptr_t)from >= count) {
    CopyForward(to, from, count);
  } else {
    while (count > 0) {
      --count;
      to[count] = from[count];
    }
  }
  return destination;
}
