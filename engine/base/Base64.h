#pragma once

namespace kaze {

// Decodes base64 text (the standard alphabet, "=" ends the data) into a new buffer from the
// C allocator, which the caller frees. Characters outside the alphabet, such as line breaks,
// are skipped. The last group may come without its padding: two symbols give one byte, three
// give two. Returns the decoded length; 0 with *out null on failure (a lone symbol at the end
// of the data, padded or not). Text without any symbol decodes to 0 bytes in a valid buffer.
int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out);

// The worker of base64Decode: writes into output, which must hold inLength * 3 / 4 + 1
// bytes, sets *outputLength to the bytes written and returns the number of errors (0 or 1).
int base64DecodeInto(const unsigned char* in, unsigned int inLength, unsigned char* output,
                     unsigned int* outputLength);

} // namespace kaze
