// Name look-ups: the engine's hash map against the standard one, and an archive's index at two
// sizes, through the archive file class that the shell mounts, beside the stored table's own probe.
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>

#include "api/shell/resmap.h"
#include "bench/figures.h"
#include "core/hashmap.h"
#include "pack/archive.h"
#include "pack/bytes.h"

namespace bench {

namespace {

// count distinct names of 18 to 22 lower-case letters, digits and underscores.
std::vector<std::string> names(u32 count, u32 seed)
{
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz_0123456789";
    std::mt19937 random(seed);
    std::unordered_map<std::string, int> seen;
    std::vector<std::string> out;
    while (out.size() < count) {
        std::string name(18 + random() % 5, ' ');
        for (char& c : name)
            c = letters[random() % (sizeof letters - 1)];
        if (seen.emplace(name, 0).second)
            out.push_back(name);
    }
    return out;
}

// The order in which the names are asked for: every name once, shuffled.
std::vector<u32> query_order(u32 count, u32 seed)
{
    std::vector<u32> order(count);
    for (u32 i = 0; i < count; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(seed));
    return order;
}

} // namespace

figure measure_name_lookup()
{
    constexpr u32 count = 1000;
    const std::vector<std::string> keys = names(count, 3);
    // The queries are copies, so that equality compares characters, as it does for names read
    // from files.
    const std::vector<std::string> queries = keys;
    const std::vector<u32> order = query_order(count, 4);

    base::h_hashmap<const char*, u32> engine_map(&base::str_hash);
    std::unordered_map<std::string, u32> standard_map;
    for (u32 i = 0; i < count; ++i) {
        const char* key = keys[i].c_str();
        engine_map.insert(&key, &i);
        standard_map.emplace(keys[i], i);
    }
    // Both maps must answer every query with its own entry, or the times compare different work.
    u32 wrong = 0;
    for (u32 i = 0; i < count; ++i) {
        const char* key = queries[i].c_str();
        const u32* found = engine_map.find(&key);
        const auto standard = standard_map.find(queries[i]);
        wrong += found == engine_map.end() || *found != i || standard == standard_map.end() || standard->second != i;
    }
    const double engine = best_ns_per_op([&](u32 n) {
        u32 sum = 0;
        for (u32 i = 0; i < n; ++i) {
            const char* key = queries[order[i % count]].c_str();
            sum += *engine_map.find(&key);
        }
        keep(sum);
    });
    const double reference = best_ns_per_op([&](u32 n) {
        u32 sum = 0;
        for (u32 i = 0; i < n; ++i)
            sum += standard_map.find(queries[order[i % count]])->second;
        keep(sum);
    });
    // The string hash alone: each character's step waits for the one before it.
    const u32 slots = engine_map.slot_count();
    const double hash_only = best_ns_per_op([&](u32 n) {
        u32 sum = 0;
        for (u32 i = 0; i < n; ++i) {
            const char* key = queries[order[i % count]].c_str();
            sum += base::str_hash(&key, slots);
        }
        keep(sum);
    });
    char detail[96];
    std::snprintf(detail, sizeof detail, "of which str_hash alone: %.1f ns", hash_only);
    const std::string note = wrong ? std::to_string(wrong) + " names not found at their entry" : "";
    return {"look-up among 1,000 names", engine, "std::unordered_map", reference, 1.5, note, detail};
}

figure measure_archive_lookup(const std::string& folder)
{
    constexpr u32 large = 100000, small = 1000, asked = 1000;
    // One archive written with count names, opened through the archive file class, with a
    // thousand of its names spread over the whole index, asked in a fixed shuffled order.
    struct timed_archive {
        u32 count;
        std::string path;
        std::string image;
        fmap::h_resmap archive;
        std::vector<std::string> queries;
        double mean_probes = 0;
        u32 distinct_hashes = 0;
    };
    std::string failure;
    auto open_archive = [&](timed_archive* a) {
        const std::vector<std::string> keys = names(a->count, 9 + a->count);
        pack::archive_writer writer;
        for (const std::string& key : keys)
            writer.add(key, "texture", "loc_def", "x");
        const u32 slot_count = pack::hash_size_for(a->count);
        a->path = folder + "bench_" + std::to_string(a->count) + ".arc";
        if (!writer.write(a->path, slot_count) || !a->archive.open(a->path.c_str())) {
            failure = "cannot write or open " + a->path;
            return false;
        }
        std::mt19937 random(a->count);
        for (u32 i = 0; i < asked; ++i)
            a->queries.push_back(keys[random() % a->count]);
        // How many slots a look-up visits, read from the written index.
        a->image = writer.image(slot_count);
        const auto* slot_table =
            reinterpret_cast<const base::s_hash_slot*>(a->image.data() + sizeof(fmap::s_arc_header));
        u64 visited = 0;
        for (const std::string& q : a->queries) {
            const u32 entry = a->archive.find(q.c_str(), "texture", "loc_def");
            if (entry == none_u32 || q != a->archive.entry(entry)->name)
                failure = "a name was not found";
            for (u32 pos = fmap::arc_key_hash(q.c_str(), "texture", "loc_def", slot_count);;
                 pos = (pos + 1) % slot_count) {
                ++visited;
                if (slot_table[pos].index == entry || !(slot_table[pos].tag & base::slot_used))
                    break;
            }
        }
        a->mean_probes = double(visited) / asked;
        // The key hash restarts its multipliers for the type and the locale; how many slots the
        // keys of one type and locale reach at all.
        std::vector<u32> hashes;
        for (const std::string& key : keys)
            hashes.push_back(fmap::arc_key_hash(key.c_str(), "texture", "loc_def", slot_count));
        std::sort(hashes.begin(), hashes.end());
        a->distinct_hashes = static_cast<u32>(std::unique(hashes.begin(), hashes.end()) - hashes.begin());
        return true;
    };
    auto look_up = [](timed_archive& a) {
        return [&a](u32 n) {
            u32 sum = 0;
            for (u32 i = 0; i < n; ++i)
                sum += a.archive.find(a.queries[i % asked].c_str(), "texture", "loc_def");
            keep(sum);
        };
    };
    // The stored table walked slot by slot, as every look-up did before the index.
    auto probe = [](timed_archive& a, const fmap::arc_index& stored) {
        return [&a, &stored](u32 n) {
            u32 sum = 0;
            for (u32 i = 0; i < n; ++i)
                sum += stored.probe(a.queries[i % asked].c_str(), "texture", "loc_def");
            keep(sum);
        };
    };

    timed_archive in_large{large}, in_small{small};
    if (!open_archive(&in_large) || !open_archive(&in_small))
        return {"archive look-up among 100,000 entries", 0, "among 1,000 entries", 0, 1.2, failure};
    fmap::arc_index large_stored, small_stored;
    if (!large_stored.attach(in_large.image.data(), in_large.image.size(), in_large.image.size()) ||
        !small_stored.attach(in_small.image.data(), in_small.image.size(), in_small.image.size()))
        return {"archive look-up among 100,000 entries", 0, "among 1,000 entries", 0, 1.2,
                "the written index does not attach"};
    const double index_bytes_per_entry = static_cast<double>(large_stored.lookup_bytes()) / large;
    const auto [large_ns, small_ns, large_probe_ns, small_probe_ns] =
        best_ns_per_op_alternately(s_alternation{}, look_up(in_large), look_up(in_small), probe(in_large, large_stored),
                                   probe(in_small, small_stored));
    for (timed_archive* a : {&in_large, &in_small}) {
        a->archive.close_locked();
        DeleteFileA(a->path.c_str());
    }
    // The look-up index must not cost the small archives what it saves the large ones.
    if (failure.empty() && small_ns > small_probe_ns)
        failure = "among 1,000 entries slower than the stored table's probe";
    char detail[384];
    std::snprintf(detail, sizeof detail,
                  "the stored table's probe: %.1f ns among 100,000, %.1f ns among 1,000, visiting %.1f and %.1f slots "
                  "(distinct key hashes: %u and %u); the look-up index: %.1f bytes an entry",
                  large_probe_ns, small_probe_ns, in_large.mean_probes, in_small.mean_probes, in_large.distinct_hashes,
                  in_small.distinct_hashes, index_bytes_per_entry);
    return {"archive look-up among 100,000 entries", large_ns, "among 1,000 entries", small_ns, 1.2, failure, detail};
}

} // namespace bench
