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
  kCodes = 4096,
  kSlots = 8192,       // at least twice the entries of one cycle
  kCandidates = 8,     // match lengths tried at each place, the longest first
};

using Codes = std::vector<uint16_t>;

// Width of the n-th code (from 1) of a dictionary cycle, as the decoder
// grows it one code early.
unsigned WidthOf(uint32_t n) { return n <= 256 ? 9 : n <= 768 ? 10 : n <= 1792 ? 11 : 12; }

// Bits of count codes, least significant bit first, appended to *to.
void Pack(const uint16_t* codes, size_t count, std::vector<uint8_t>* to) {
  std::vector<uint8_t>& out = *to;
  size_t at = out.size();
  // 12 bits a code at most, and eight bytes of room for the last store.
  out.resize(at + count * 3 / 2 + 10);
  uint8_t* o = out.data() + at;
  uint64_t pending = 0;
  unsigned bits = 0;
  size_t i = 0;
  auto store = [&] {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(o, &pending, 8);
#else
    for (int b = 0; b < 8; ++b) o[b] = static_cast<uint8_t>(pending >> (8 * b));
#endif
  };
  // Each cycle's codes run in stretches of one width, 9 bits to 12.
  while (i < count) {
    for (uint32_t n = 0; n < kCodesPerCycle && i < count;) {
      unsigned width = WidthOf(n + 1);
      uint32_t end = ((1u << (width - 8)) - 1) * 256;  // the stretch's last code: 256, 768, 1792, 3840
      size_t last = std::min(count, i + (end - n));
      n += static_cast<uint32_t>(last - i);
      for (; i < last; ++i) {
        pending |= static_cast<uint64_t>(codes[i]) << bits;
        bits += width;
        if (bits >= 48) {
          store();
          o += 6;
          pending >>= 48;
          bits -= 48;
        }
      }
    }
  }
  store();
  o += (bits + 7) / 8;
  out.resize(static_cast<size_t>(o - out.data()));
}

// Fewer codes always pack into fewer bits: every width is at least 9.
size_t LeastCodes(size_t size) {
  // The n-th code of a cycle covers at most n bytes, and a chunk needs
  // fewer codes than one cycle holds.
  size_t codes = 0;
  for (size_t covered = 0; covered < size;) covered += ++codes;
  return codes;
}

uint32_t Key(uint32_t code, uint8_t byte) { return code << 8 | byte; }

// The strings of one cycle: child (code, byte) -> code. The strings of
// two bytes stand in a table of their own by those bytes, as every match
// starts with one. The first two children of a code past the single
// bytes are held with the code itself, as most such codes have two or
// fewer, and the rest in open addressing, each slot its key and code in
// one word
// (20 and 12 bits; 0 is free, as every child's code is at least 256). A
// new cycle frees the entries that the last one filled, and a code's own
// record is made afresh when the code is, so a cycle costs what it adds.
// Each string is held once: an entry the decoder adds twice keeps its
// first code here.
//
// stamp counts the changes, over all blocks; grown[c] is the stamp of the
// last child given to code c, so a longest match found at stamp s that
// ends in c stands while grown[c] <= s, and one found before cycleStart
// belongs to an earlier dictionary.
struct Table {
  // A code's first two children, the first in the low word and the second
  // in the high one: each its code, its byte << 12 and kHas (a word is 0
  // when there is no such child); kMore in the low word when the code has
  // others, which are in the slots.
  enum : uint32_t { kHas = 1u << 20, kMore = 1u << 21 };
  uint64_t first[kCodes];
  uint16_t root[65536];  // the child of each single byte by the next byte, 0 for none
  uint16_t rooted[kCodesPerCycle];
  uint32_t rootedCount = 0;
  uint32_t slot[kSlots];
  uint16_t filled[kCodesPerCycle];
  uint32_t filledCount = 0;
  uint16_t parent[kCodes];  // the code of each string without its last byte
  uint32_t grown[kCodes];
  uint32_t stamp = 0;
  uint32_t cycleStart = 0;

  Table() {
    std::memset(first, 0, sizeof first);
    std::memset(root, 0, sizeof root);
    std::memset(slot, 0, sizeof slot);
    std::memset(parent, 0, sizeof parent);
    std::memset(grown, 0, sizeof grown);
  }
  void NewCycle() {
    for (uint32_t i = 0; i < filledCount; ++i) slot[filled[i]] = 0;
    filledCount = 0;
    for (uint32_t i = 0; i < rootedCount; ++i) root[rooted[i]] = 0;
    rootedCount = 0;
    cycleStart = ++stamp;
  }
  static uint32_t Home(uint32_t k) { return (k * 2654435761u) >> (32 - 13); }
  // The child of byte among the two held with a code's record f, 0 for
  // neither.
  static uint32_t Held(uint64_t f, uint8_t byte) {
    uint32_t low = static_cast<uint32_t>(f), high = static_cast<uint32_t>(f >> 32);
    uint32_t want = kHas >> 12 | byte;
    uint32_t fromHigh = (high >> 12 & 0x1FF) == want ? (high & 0xFFF) : 0;
    return (low >> 12 & 0x1FF) == want ? (low & 0xFFF) : fromHigh;
  }
  // The record f with child c of byte added, when it holds fewer than two.
  static uint64_t WithChild(uint64_t f, uint8_t byte, uint16_t c) {
    uint64_t word = kHas | uint32_t{byte} << 12 | c;
    return f == 0 ? word : f | word << 32;
  }
  static bool Full(uint64_t f) { return (f >> 32) != 0; }
  // The child's code, or 0 when it is not in the table.
  uint16_t Find(uint32_t k) const {
    uint32_t code = k >> 8;
    if (code < kFirstFree) return root[k];
    uint64_t f = first[code];
    if (uint32_t held = Held(f, static_cast<uint8_t>(k))) return static_cast<uint16_t>(held);
    if (!(f & kMore)) return 0;
    return FindInSlots(k);
  }
  // As Find, for a child past the single bytes that is not held with its
  // parent's record.
  uint16_t FindInSlots(uint32_t k) const {
    for (uint32_t s = Home(k);; s = (s + 1) & (kSlots - 1)) {
      uint32_t v = slot[s];
      if (v == 0) return 0;
      if (v >> 12 == k) return static_cast<uint16_t>(v & 0xFFF);
    }
  }
  void Add(uint32_t k, uint16_t c) {
    uint32_t code = k >> 8;
    first[c] = 0;
    parent[c] = static_cast<uint16_t>(code);
    grown[code] = ++stamp;
    if (code < kFirstFree) {
      root[k] = c;
      rooted[rootedCount++] = static_cast<uint16_t>(k);
      return;
    }
    if (!Full(first[code])) {
      first[code] = WithChild(first[code], static_cast<uint8_t>(k), c);
      return;
    }
    first[code] |= kMore;
    AddToSlots(k, c);
  }
  void AddToSlots(uint32_t k, uint16_t c) {
    uint32_t s = Home(k);
    while (slot[s] != 0) s = (s + 1) & (kSlots - 1);
    slot[s] = k << 12 | c;
    filled[filledCount++] = static_cast<uint16_t>(s);
  }
  // The code of the first length bytes of code's string, which has more.
  uint16_t Ancestor(uint16_t code, uint32_t steps) const {
    while (steps-- > 0) code = parent[code];
    return code;
  }
};

// Codes of the longest match at every place, in codes (room for one a
// byte); returns how many. The hottest loop
// of packing: a match's first step is in the table of two-byte strings,
// every later one most often a child held with its code.
size_t Greedy(const uint8_t* data, size_t size, Table& table, uint16_t* codes) {
  uint16_t* put = codes;
  table.NewCycle();
  uint32_t n = 0;  // codes of this cycle so far
  size_t at = 0;
  // Each way out of a match adds the entry the decoder adds when it reads
  // the next code, put where the match's last step looked for it (the
  // lookahead alone needs parents and stamps), so that no branch asks
  // again which way the match went.
  while (at < size) {
    uint32_t code = data[at++];
    if (at == size) {
      *put++ = static_cast<uint16_t>(code);
      break;
    }
    // The entry that the next code adds, unless this code is a cycle's last.
    uint16_t c = static_cast<uint16_t>(kFirstFree + n);
    bool last = ++n == kCodesPerCycle;
    uint32_t k = Key(code, data[at]);
    uint16_t child = table.root[k];
    if (!child) {
      *put++ = static_cast<uint16_t>(code);
      if (!last) {
        table.first[c] = 0;
        table.root[k] = c;
        table.rooted[table.rootedCount++] = static_cast<uint16_t>(k);
        continue;
      }
    } else {
      code = child;
      for (++at;; ++at) {
        if (at == size) {
          *put++ = static_cast<uint16_t>(code);
          break;
        }
        uint64_t& record = table.first[code];
        uint64_t f = record;
        uint8_t byte = data[at];
        if (uint32_t held = Table::Held(f, byte)) {
          code = held;
          continue;
        }
        if (f & Table::kMore) {
          if ((child = table.FindInSlots(Key(code, byte))) != 0) {
            code = child;
            continue;
          }
        }
        *put++ = static_cast<uint16_t>(code);
        if (!last) {
          table.first[c] = 0;
          bool full = Table::Full(f);
          record = full ? f | Table::kMore : Table::WithChild(f, byte, c);
          if (full) table.AddToSlots(Key(code, byte), c);
        }
        break;
      }
    }
    if (last) {
      // The decoder starts afresh here; the next code is a first code.
      table.NewCycle();
      n = 0;
    }
  }
  return static_cast<size_t>(put - codes);
}

// For each place, how long a prefix of the rest of the chunk occurs again
// further on: an entry the decoder adds is worth keeping only if its
// string comes back. Looked for over a chain of the places that share the
// next three bytes, the nearest kChainLength of them; the lookahead only
// asks whether it is longer than a given length, so the chain is walked
// only until it is, and a later question goes on from there.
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
    scan_.resize(size);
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
    for (size_t i = 0; i < size; ++i) {
      uint8_t pair = i + 1 < size && lastPair_[Pair(i)] > i ? 2 : 0;
      scan_[i] = Scan{next_[i], pair, 0};  // no chain where fewer than three bytes are left
    }
  }

  // Whether a string at p of more than length bytes occurs again at a
  // later place: the longest such string is 0 when not even two bytes come
  // back, and counts as at most kLongest.
  bool Exceeds(size_t p, uint32_t length) {
    Scan& s = scan_[p];
    if (s.best > length) return true;
    while (s.next != kNone && s.count < kChainLength && s.best < kLongest) {
      size_t j = s.next;
      s.next = next_[j];
      ++s.count;
      uint32_t common = Common(p, j, std::min<size_t>(size_ - j, kLongest));
      if (common > s.best) {
        s.best = static_cast<uint8_t>(common);
        if (common > length) return true;
      }
    }
    return false;
  }

 private:
  // Matches longer than kLongest are rare enough that they need no
  // weighing: their entries count as not coming back.
  enum : uint32_t { kHashBits = 14, kHashSize = 1 << kHashBits, kChainLength = 16, kLongest = 64 };
  static constexpr uint16_t kNone = 0xFFFF;  // no place: chunks are shorter
  // Where the walk of a place's chain stands: the next place, the longest
  // common length so far and the places compared.
  struct Scan {
    uint16_t next;
    uint8_t best, count;
  };

  uint32_t Hash(size_t i) const {
    return ((uint32_t{data_[i]} << 16 | uint32_t{data_[i + 1]} << 8 | data_[i + 2]) * 2654435761u) >>
           (32 - kHashBits);
  }
  uint32_t Pair(size_t i) const { return uint32_t{data_[i]} << 8 | data_[i + 1]; }

  // How many bytes at p and at j agree, at most most.
  uint32_t Common(size_t p, size_t j, size_t most) const {
    size_t n = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    for (; n + 8 <= most; n += 8) {
      uint64_t a, b;
      std::memcpy(&a, data_ + p + n, 8);
      std::memcpy(&b, data_ + j + n, 8);
      if (a != b) return static_cast<uint32_t>(n + static_cast<unsigned>(__builtin_ctzll(a ^ b)) / 8);
    }
#endif
    while (n < most && data_[p + n] == data_[j + n]) ++n;
    return static_cast<uint32_t>(n);
  }

  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  std::vector<uint16_t> head_, next_, lastPair_;
  std::vector<Scan> scan_;
};

// The longest match that the lookahead last found at each place, at the
// table's stamp then.
struct Walk {
  uint32_t stamp;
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

  // The codes of the chunk in *out. False, with the codes unfinished, as
  // soon as they reach most: then the block would not be smaller.
  bool Encode(size_t most, Codes* out) {
    Codes& codes = *out;
    codes.clear();
    table_.NewCycle();
    uint32_t n = 0;
    size_t at = 0;
    while (at < size_) {
      if (codes.size() + 1 >= most) return false;
      uint16_t node;
      uint32_t longest = Longest(at, &node);
      // Near a cycle's end the lookahead would count entries that the
      // fresh dictionary drops.
      uint32_t take = n + kCodesLookedAt < kCodesPerCycle ? Choose(at, longest, node, n) : longest;
      codes.push_back(take == longest ? node : table_.Ancestor(node, longest - take));
      at += take;
      if (++n == kCodesPerCycle) {
        table_.NewCycle();
        n = 0;
      } else if (at < size_ && take == longest) {
        // Shorter matches add a string the table already holds.
        table_.Add(Key(node, data_[at]), static_cast<uint16_t>(kFirstFree + n - 1));
      }
    }
    return codes.size() < most;
  }

 private:
  enum { kCodesLookedAt = 3 };

  // The length of the longest match at q and its code in *node. Within a
  // cycle the table only grows, so a walk resumes where it last stopped,
  // and stands while its last code has had no child since.
  uint32_t Longest(size_t q, uint16_t* node) {
    Walk& walk = memo_.at[q];
    uint32_t length = 1;
    uint16_t code = data_[q];
    if (walk.stamp >= table_.cycleStart) {
      if (table_.grown[walk.node] <= walk.stamp) {
        *node = walk.node;
        return walk.length;
      }
      length = walk.length;
      code = walk.node;
    }
    while (q + length < size_) {
      uint16_t child = table_.Find(Key(code, data_[q + length]));
      if (child == 0) break;
      code = child;
      ++length;
    }
    walk = Walk{table_.stamp, static_cast<uint16_t>(length), code};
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

  // What taking fewer than longest bytes at q costs: lostEntryBytes when
  // the longest match's entry would have come back.
  int Lost(size_t q, uint32_t longest) {
    return lostEntryBytes_ > 0 && recurrence_->Exceeds(q, longest) ? lostEntryBytes_ : 0;
  }

  // The best score of two codes from q; supposed[0..count) hold already
  // and the next entry would get nextCode.
  int CoverTwo(size_t q, Supposed* supposed, int count, uint16_t nextCode) {
    uint16_t node;
    uint32_t longest = LongestWith(q, supposed, count, &node);
    int best = INT_MIN;
    int lost = -1;  // Lost(q, longest), once asked
    for (uint32_t k = longest; k >= 1 && k + kCandidates > longest; --k) {
      size_t next = q + k;
      int score = static_cast<int>(k);
      if (k < longest) {
        if (lost < 0) lost = Lost(q, longest);
        score -= lost;
      }
      if (next < size_) {
        uint16_t last;
        if (k == longest) {
          supposed[count] = Supposed{Key(node, data_[next]), nextCode};
          score += static_cast<int>(LongestWith(next, supposed, count + 1, &last));
        } else {
          score += static_cast<int>(LongestWith(next, supposed, count, &last));
        }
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
    int lost = -1;
    for (uint32_t k = longest; k >= 1 && k + kCandidates > longest; --k) {
      size_t next = q + k;
      int score = static_cast<int>(k);
      if (k < longest) {
        if (lost < 0) lost = Lost(q, longest);
        score -= lost;
      }
      if (next < size_) {
        Supposed supposed[kCodesLookedAt - 1];
        int count = 0;
        if (k == longest) supposed[count++] = Supposed{Key(node, data_[next]), first};
        score += CoverTwo(next, supposed, count, static_cast<uint16_t>(first + 1));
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
// memo are stamped with the table's stamp, which only grows, so that no
// block reads what an earlier one left; the rest is sized by each block.
// So a block costs what it holds, however small.
struct LzwEncoder::State {
  Table table;
  Memo memo;
  Recurrence recurrence;
  uint16_t greedy[kChunk];  // a chunk has no more codes than bytes
  Codes best, tight;

  // Before a block: the stamps start again long before they could wrap.
  void Renew() {
    if (table.stamp < 0xF0000000u) return;
    std::memset(table.grown, 0, sizeof table.grown);
    std::memset(memo.at, 0, sizeof memo.at);
    table.stamp = table.cycleStart = 0;
  }
};

LzwEncoder::LzwEncoder() : state_(new State) {}
LzwEncoder::~LzwEncoder() = default;
LzwEncoder::LzwEncoder(LzwEncoder&&) noexcept = default;
LzwEncoder& LzwEncoder::operator=(LzwEncoder&&) noexcept = default;

void LzwEncoder::EncodeBlock(const uint8_t* data, size_t size, LzwEffort effort, std::vector<uint8_t>* out) {
  if (size == 0) return;
  if (size > kChunk) size = kChunk;
  State& s = *state_;
  s.Renew();
  size_t count = Greedy(data, size, s.table, s.greedy);
  if (effort == LzwEffort::kFast) {
    Pack(s.greedy, count, out);
    return;
  }
  s.best.assign(s.greedy, s.greedy + count);
  // A greedy block of the fewest codes there are is as small as any.
  if (count > LeastCodes(size)) {
    // Which weight of a lost entry pays depends on the data: C source gains
    // most from keeping entries, prose and machine code from covering more.
    s.recurrence.Reset(data, size);
    for (int lostEntryBytes : {0, 1, 2}) {
      if (Lookahead(data, size, s.table, s.memo, &s.recurrence, lostEntryBytes).Encode(s.best.size(), &s.tight))
        std::swap(s.best, s.tight);
    }
  }
  Pack(s.best.data(), s.best.size(), out);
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
  // The codes a chunk needs, each of the first cycle's 9 bits.
  auto leastBlock = [](uint64_t chunk) { return (LeastCodes(chunk) * 9 + 7) / 8; };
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
