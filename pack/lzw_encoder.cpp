// The LZW encoder: a code sequence chosen over a hashed dictionary, packed
// least significant bit first with the decoder's width schedule.
//
// The decoder's rule is fixed: each code after the first of a cycle adds
// the previous code's string plus the first byte of its own. Any split of
// the chunk into strings the dictionary holds decodes, so the encoder is
// free to stop a match early. A shorter match adds an entry that the
// dictionary already holds (its code is spent for nothing) but may let the
// next codes reach further; the lookahead weighs that over three codes.
#include "pack/lzw_encoder.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace pack {
namespace {

enum : uint32_t {
  kChunk = 16384,
  kFirstFree = 256,
  kCodesPerCycle = 3840,
  kSlots = 8192,       // at least twice the entries of one cycle
  kCandidates = 8,     // match lengths tried at each place, the longest first
};

using Codes = std::vector<uint16_t>;

// Width of the n-th code (from 1) of a dictionary cycle, as the decoder
// grows it one code early.
unsigned WidthOf(uint32_t n) { return n <= 256 ? 9 : n <= 768 ? 10 : n <= 1792 ? 11 : 12; }

// Bits of the codes, least significant bit first, appended to *to.
void Pack(const Codes& codes, std::vector<uint8_t>* to) {
  std::vector<uint8_t>& out = *to;
  out.reserve(out.size() + codes.size() * 3 / 2 + 2);
  uint64_t pending = 0;
  unsigned count = 0;
  uint32_t n = 0;
  for (uint16_t code : codes) {
    n = n == kCodesPerCycle ? 1 : n + 1;
    pending |= static_cast<uint64_t>(code) << count;
    count += WidthOf(n);
    while (count >= 8) {
      out.push_back(static_cast<uint8_t>(pending));
      pending >>= 8;
      count -= 8;
    }
  }
  if (count > 0) out.push_back(static_cast<uint8_t>(pending));
}

size_t PackedBits(const Codes& codes) {
  size_t bits = 0;
  uint32_t n = 0;
  for (size_t i = 0; i < codes.size(); ++i) {
    n = n == kCodesPerCycle ? 1 : n + 1;
    bits += WidthOf(n);
  }
  return bits;
}

uint32_t Key(uint32_t code, uint8_t byte) { return code << 8 | byte; }

// The strings of one cycle: child (code, byte) -> code, open addressing.
// A slot is live when its stamp equals the current cycle's; its key and
// code share one word (20 and 12 bits) so that a probe touches one cache
// line. Each string is held once: an entry the decoder adds twice keeps
// its first code here.
struct Table {
  struct Slot {
    uint32_t stamp;
    uint32_t keyAndCode;  // key << 12 | code
  };
  Slot slot[kSlots];
  uint32_t cycle = 0;    // grows over all blocks, so an old stamp never matches
  uint32_t version = 0;  // grows with every change

  Table() { std::memset(slot, 0, sizeof slot); }
  void NewCycle() {
    ++cycle;
    ++version;
  }
  static uint32_t Home(uint32_t k) { return (k * 2654435761u) >> (32 - 13); }
  // The child's code, or 0 when it is not in the table (codes of strings of
  // two bytes or more are at least 256).
  uint16_t Find(uint32_t k) const {
    for (uint32_t s = Home(k);; s = (s + 1) & (kSlots - 1)) {
      if (slot[s].stamp != cycle) return 0;
      if (slot[s].keyAndCode >> 12 == k) return static_cast<uint16_t>(slot[s].keyAndCode & 0xFFF);
    }
  }
  void Add(uint32_t k, uint16_t c) {
    uint32_t s = Home(k);
    while (slot[s].stamp == cycle) s = (s + 1) & (kSlots - 1);
    slot[s] = Slot{cycle, k << 12 | c};
    ++version;
  }
};

// Codes of the longest match at every place, in *codes.
void Greedy(const uint8_t* data, size_t size, Table& table, Codes* out) {
  Codes& codes = *out;
  codes.clear();
  table.NewCycle();
  uint32_t n = 0;  // codes of this cycle so far
  size_t at = 0;
  while (at < size) {
    uint32_t code = data[at++];
    while (at < size) {
      uint16_t child = table.Find(Key(code, data[at]));
      if (child == 0) break;
      code = child;
      ++at;
    }
    codes.push_back(static_cast<uint16_t>(code));
    if (++n == kCodesPerCycle) {
      // The decoder starts afresh here; the next code is a first code.
      table.NewCycle();
      n = 0;
    } else if (at < size) {
      // The entry the decoder adds when it reads the next code.
      table.Add(Key(code, data[at]), static_cast<uint16_t>(kFirstFree + n - 1));
    }
  }
}

// For each place, how long a prefix of the rest of the chunk occurs again
// further on: an entry the decoder adds is worth keeping only if its
// string comes back. Found lazily over a chain of the places that share
// the next three bytes, the nearest kChainLength of them.
class Recurrence {
 public:
  void Reset(const uint8_t* data, size_t size) {
    data_ = data;
    size_ = size;
    // The tables are sized once; a reset touches only the entries that
    // this chunk's places hash to, so a short chunk costs what it holds.
    head_.resize(kHashSize, kNone);
    lastPair_.resize(65536);
    next_.assign(size, kNone);
    known_.assign(size, kNone);
    for (size_t i = 0; i + 2 < size; ++i) head_[Hash(i)] = kNone;
    for (size_t i = size; i-- > 0;) {
      if (i + 2 >= size) continue;
      uint32_t h = Hash(i);
      next_[i] = head_[h];
      head_[h] = static_cast<uint16_t>(i);
    }
    // Only the pairs of this chunk are ever looked up, and each is written
    // here, so no entry of an earlier chunk is read.
    for (size_t i = 0; i + 1 < size; ++i) lastPair_[Pair(i)] = static_cast<uint16_t>(i);
  }

  // The longest length (0 when not even two bytes come back, at most
  // kLongest) of a string at p that occurs again at a later place.
  uint32_t At(size_t p) {
    if (known_[p] != kNone) return known_[p];
    uint32_t best = p + 1 < size_ && lastPair_[Pair(p)] > p ? 2 : 0;
    uint16_t j = p + 2 < size_ ? next_[p] : kNone;
    size_t limit = std::min<size_t>(size_, p + kLongest);
    for (uint32_t n = 0; j != kNone && n < kChainLength && best < kLongest; j = next_[j], ++n) {
      uint32_t length = 0;
      while (j + length < size_ && p + length < limit && data_[p + length] == data_[j + length]) ++length;
      best = std::max(best, length);
    }
    known_[p] = static_cast<uint16_t>(best);
    return best;
  }

 private:
  // Matches longer than kLongest are rare enough that they need no
  // weighing: their entries count as not coming back.
  enum : uint32_t { kHashBits = 14, kHashSize = 1 << kHashBits, kChainLength = 16, kLongest = 64 };
  static constexpr uint16_t kNone = 0xFFFF;  // no place: chunks are shorter
  uint32_t Hash(size_t i) const {
    return ((uint32_t{data_[i]} << 16 | uint32_t{data_[i + 1]} << 8 | data_[i + 2]) * 2654435761u) >>
           (32 - kHashBits);
  }
  uint32_t Pair(size_t i) const { return uint32_t{data_[i]} << 8 | data_[i + 1]; }

  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  std::vector<uint16_t> head_, next_, lastPair_, known_;
};

// The walk that the lookahead's Longest last made from each place.
struct Walk {
  uint32_t cycle, version;  // the table's then
  uint16_t length, node;
};
struct Memo {
  Walk at[kChunk];
  Memo() { std::memset(at, 0, sizeof at); }
};

// An entry the lookahead supposes added by the codes it tries.
struct Supposed {
  uint32_t key;
  uint16_t code;
};

// Choosing each code by the bytes that it and the two after it can cover
// (trying the kCandidates longest lengths for the first two), less
// lostEntryBytes for each shorter match whose longest one would have added
// a string that comes back.
class Lookahead {
 public:
  Lookahead(const uint8_t* data, size_t size, Table& table, Memo& memo, Recurrence* recurrence,
            int lostEntryBytes)
      : data_(data), size_(size), table_(table), memo_(memo), recurrence_(recurrence),
        lostEntryBytes_(lostEntryBytes) {}

  // The codes of the chunk in *out; path holds at least size + 1 entries.
  void Encode(uint16_t* path, Codes* out) {
    Codes& codes = *out;
    codes.clear();
    table_.NewCycle();
    uint32_t n = 0;
    // path[d]: the code of the first d bytes at this place
    size_t at = 0;
    while (at < size_) {
      uint32_t longest = Path(at, path);
      // Near a cycle's end the lookahead would count entries that the
      // fresh dictionary drops.
      uint32_t take = n + kCodesLookedAt < kCodesPerCycle ? Choose(at, longest, path[longest], n) : longest;
      codes.push_back(path[take]);
      at += take;
      if (++n == kCodesPerCycle) {
        table_.NewCycle();
        n = 0;
      } else if (at < size_ && take == longest) {
        // Shorter matches add a string the table already holds.
        table_.Add(Key(path[take], data_[at]), static_cast<uint16_t>(kFirstFree + n - 1));
      }
    }
  }

 private:
  enum { kCodesLookedAt = 3 };

  // The codes of the longest match at q, by length; returns the length.
  uint32_t Path(size_t q, uint16_t* path) const {
    uint32_t length = 1;
    path[1] = data_[q];
    while (q + length < size_) {
      uint16_t child = table_.Find(Key(path[length], data_[q + length]));
      if (child == 0) break;
      path[++length] = child;
    }
    return length;
  }

  // The length of the longest match at q and its code in *node. Within a
  // cycle the table only grows, so a walk resumes where it last stopped,
  // and stands while the table is unchanged.
  uint32_t Longest(size_t q, uint16_t* node) {
    uint32_t length = 1;
    uint16_t code = data_[q];
    Walk& walk = memo_.at[q];
    if (walk.version == table_.version) {
      *node = walk.node;
      return walk.length;
    }
    if (walk.cycle == table_.cycle) {
      length = walk.length;
      code = walk.node;
    }
    while (q + length < size_) {
      uint16_t child = table_.Find(Key(code, data_[q + length]));
      if (child == 0) break;
      code = child;
      ++length;
    }
    walk = Walk{table_.cycle, table_.version, static_cast<uint16_t>(length), code};
    *node = code;
    return length;
  }

  // As Longest, with the supposed entries too, in the order they were
  // added (a later one may extend an earlier one; none has a child in the
  // table).
  uint32_t LongestWith(size_t q, const Supposed* supposed, int count, uint16_t* node) {
    uint32_t length = Longest(q, node);
    for (int i = 0; i < count && q + length < size_; ++i) {
      if (supposed[i].key == Key(*node, data_[q + length])) {
        *node = supposed[i].code;
        ++length;
      }
    }
    return length;
  }

  // The score of taking k bytes at q where the longest match is longest.
  int Taken(size_t q, uint32_t k, uint32_t longest) {
    bool lost = k < longest && lostEntryBytes_ > 0 && recurrence_->At(q) > longest;
    return static_cast<int>(k) - (lost ? lostEntryBytes_ : 0);
  }

  // The best score of codes codes from q; supposed[0..count) hold already
  // and the next entry would get nextCode.
  int Cover(size_t q, Supposed* supposed, int count, uint16_t nextCode, int codes) {
    uint16_t node;
    uint32_t longest = LongestWith(q, supposed, count, &node);
    if (codes == 1) return static_cast<int>(longest);
    int best = INT_MIN;
    for (uint32_t k = longest; k >= 1 && k + kCandidates > longest; --k) {
      size_t next = q + k;
      int score = Taken(q, k, longest);
      if (next < size_) {
        int added = count;
        if (k == longest) supposed[added++] = Supposed{Key(node, data_[next]), nextCode};
        score += Cover(next, supposed, added, static_cast<uint16_t>(nextCode + 1), codes - 1);
      }
      best = std::max(best, score);
    }
    return best;
  }

  // The length to take at q, where the longest match has longest bytes
  // ending in code node and n codes of the cycle precede; ties go to the
  // longer match, which spends no code on a duplicate.
  uint32_t Choose(size_t q, uint32_t longest, uint16_t node, uint32_t n) {
    uint16_t first = static_cast<uint16_t>(kFirstFree + n);  // the entry after this code
    int best = INT_MIN;
    uint32_t take = longest;
    for (uint32_t k = longest; k >= 1 && k + kCandidates > longest; --k) {
      size_t next = q + k;
      int score = Taken(q, k, longest);
      if (next < size_) {
        Supposed supposed[kCodesLookedAt - 1];
        int count = 0;
        if (k == longest) supposed[count++] = Supposed{Key(node, data_[next]), first};
        score += Cover(next, supposed, count, static_cast<uint16_t>(first + 1), kCodesLookedAt - 1);
      }
      if (score > best) {
        best = score;
        take = k;
      }
    }
    return take;
  }

  const uint8_t* data_;
  size_t size_;
  Table& table_;
  Memo& memo_;
  Recurrence* recurrence_;
  int lostEntryBytes_;
};

}  // namespace

// Everything a block's encoding needs besides its bytes. The table and the
// memo are stamped with the table's cycle and version, which only grow,
// so that no block reads what an earlier one left; the rest is sized by
// each block. So a block costs what it holds, however small.
struct LzwEncoder::State {
  Table table;
  Memo memo;
  Recurrence recurrence;
  Codes best, tight;
  std::vector<uint16_t> path = std::vector<uint16_t>(kChunk + 1);
};

LzwEncoder::LzwEncoder() : state_(new State) {}
LzwEncoder::~LzwEncoder() = default;
LzwEncoder::LzwEncoder(LzwEncoder&&) noexcept = default;
LzwEncoder& LzwEncoder::operator=(LzwEncoder&&) noexcept = default;

void LzwEncoder::EncodeBlock(const uint8_t* data, size_t size, LzwEffort effort, std::vector<uint8_t>* out) {
  if (size == 0) return;
  if (size > kChunk) size = kChunk;
  State& s = *state_;
  Greedy(data, size, s.table, &s.best);
  if (effort == LzwEffort::kTight) {
    // Which weight of a lost entry pays depends on the data: C source gains
    // most from keeping entries, prose and machine code from covering more.
    s.recurrence.Reset(data, size);
    size_t bestBits = PackedBits(s.best);
    for (int lostEntryBytes : {0, 1, 2}) {
      Lookahead(data, size, s.table, s.memo, &s.recurrence, lostEntryBytes).Encode(s.path.data(), &s.tight);
      size_t bits = PackedBits(s.tight);
      if (bits < bestBits) {
        std::swap(s.best, s.tight);
        bestBits = bits;
      }
    }
  }
  Pack(s.best, out);
}

std::vector<uint8_t> LzwEncoder::EncodeBlock(const uint8_t* data, size_t size, LzwEffort effort) {
  std::vector<uint8_t> out;
  EncodeBlock(data, size, effort, &out);
  return out;
}

std::vector<uint8_t> LzwEncodeBlock(const uint8_t* data, size_t size, LzwEffort effort) {
  return LzwEncoder().EncodeBlock(data, size, effort);
}

uint64_t LzwLeastFileBytes(uint64_t size) {
  // The codes a chunk needs: the least n with 1 + 2 + ... + n >= size; a
  // chunk needs at most 181 of the first cycle's 9-bit codes.
  auto leastBlock = [](uint64_t chunk) {
    uint64_t codes = 0;
    for (uint64_t covered = 0; covered < chunk;) covered += ++codes;
    return (codes * 9 + 7) / 8;
  };
  return size / kChunk * leastBlock(kChunk) + (size % kChunk ? leastBlock(size % kChunk) : 0);
}

std::vector<uint8_t> LzwEncodeFile(const std::vector<uint8_t>& data, LzwEffort effort) {
  std::vector<uint8_t> out;
  if (data.empty()) return out;
  LzwEncoder encoder;
  for (size_t at = 0; at < data.size(); at += kChunk)
    encoder.EncodeBlock(data.data() + at, std::min<size_t>(data.size() - at, kChunk), effort, &out);
  return out;
}

}  // namespace pack
