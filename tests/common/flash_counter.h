// SPDX-License-Identifier: GPL-3.0-or-later
// tests/common/flash_counter.h: counts flashes in a run of pictures as the common guidelines for
// photosensitive viewers count them. Each block of pixels has its relative luminance tracked
// from picture to picture; a change is a move of at least 0.10 against the direction of the
// block's previous change (from the extreme reached since), with the darker side below 0.80,
// and two opposing changes make one flash. A picture fails when, in some field of a quarter of a
// 10 degree view (341 x 256 pixels of a 1024 x 768 screen), at least a quarter of the blocks
// changed more than six times (three flashes) in the second ending with it. Red flashes count
// alike on saturated red: R / (R + G + B) of at least 0.8 on one side and a change of more than
// 20 in max(0, R - G - B) x 320, from linear R, G, B.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <vector>

namespace flashcount {

constexpr double LUMINANCE_STEP = 0.10;
constexpr double DARKER_BELOW = 0.80;
constexpr double RED_STEP = 20.0;
constexpr double RED_SHARE = 0.80;
constexpr int MOST_CHANGES_A_SECOND = 6;   // three flashes; more fails
constexpr double FIELD_SHARE = 0.25;

struct Report {
    int pictures = 0;
    int most_changes = 0;          // most changes in one second over a quarter of some field
    double worst_area = 0.0;       // largest share of a field whose blocks went over the limit
    double seconds_over = 0.0;     // time during which some field was over the limit
    int most_red_changes = 0;
    double worst_red_area = 0.0;
    double red_seconds_over = 0.0;
    bool passes() const { return seconds_over == 0.0 && red_seconds_over == 0.0; }
};

inline double linear_from_srgb(int v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

class FlashCounter {
public:
    // width x height: the pictures as read back; block: pixels a side of one block there;
    // full_width x full_height: the screen size they stand for (the field is sized on it).
    FlashCounter(int width, int height, int block, int full_width = 1024, int full_height = 768)
        : width_(width), block_(block), columns_(width / block), rows_(height / block) {
        for (int v = 0; v < 256; ++v) linear_[v] = linear_from_srgb(v);
        const double block_w = static_cast<double>(full_width) / width * block;
        const double block_h = static_cast<double>(full_height) / height * block;
        field_w_ = std::max(1, std::min(columns_, static_cast<int>(std::lround(341.0 / block_w))));
        field_h_ = std::max(1, std::min(rows_, static_cast<int>(std::lround(256.0 / block_h))));
        const size_t n = static_cast<size_t>(columns_) * rows_;
        light_.assign(n, Track());
        red_.assign(n, Track());
        light_times_.assign(n, {});
        red_times_.assign(n, {});
        counts_.assign(n, 0);
    }

    int field_width() const { return field_w_; }
    int field_height() const { return field_h_; }

    // One picture: rows of packed RGB bytes (any row order), shown from `seconds` on.
    void add(const uint8_t* rgb, double seconds) {
        const double interval = report_.pictures == 0 ? 0.0 : seconds - last_seconds_;
        last_seconds_ = seconds;
        ++report_.pictures;
        const double per_block = 1.0 / (block_ * block_);
        for (int by = 0; by < rows_; ++by)
            for (int bx = 0; bx < columns_; ++bx) {
                double r = 0, g = 0, b = 0;
                for (int y = by * block_; y < (by + 1) * block_; ++y)
                    for (int x = bx * block_; x < (bx + 1) * block_; ++x) {
                        const uint8_t* p = rgb + (static_cast<size_t>(y) * width_ + x) * 3;
                        r += linear_[p[0]];
                        g += linear_[p[1]];
                        b += linear_[p[2]];
                    }
                r *= per_block;
                g *= per_block;
                b *= per_block;
                const size_t i = static_cast<size_t>(by) * columns_ + bx;
                const double light = 0.2126 * r + 0.7152 * g + 0.0722 * b;
                if (step(light_[i], light, false, LUMINANCE_STEP)) light_times_[i].push_back(seconds);
                const bool saturated = r + g + b > 0.0 && r / (r + g + b) >= RED_SHARE;
                const double redness = std::max(0.0, (r - g - b) * 320.0);
                if (step(red_[i], redness, saturated, RED_STEP)) red_times_[i].push_back(seconds);
            }
        judge(light_times_, seconds, interval, report_.most_changes, report_.worst_area, report_.seconds_over);
        judge(red_times_, seconds, interval, report_.most_red_changes, report_.worst_red_area,
              report_.red_seconds_over);
    }

    const Report& report() const { return report_; }

private:
    struct Track {
        bool started = false;
        int direction = 0;          // of the last counted change: +1 up, -1 down, 0 none yet
        double extreme = 0.0;       // the furthest value since that change
        bool extreme_saturated = false;
        double low = 0.0, high = 0.0;   // before the first change
        bool low_saturated = false, high_saturated = false;
    };

    // The luminance pair must have its darker side below 0.8; the red pair a saturated side.
    static bool counts(bool red, double darker, bool darker_saturated, bool brighter_saturated) {
        return red ? (darker_saturated || brighter_saturated) : darker < DARKER_BELOW;
    }

    static bool step(Track& t, double v, bool saturated, double threshold) {
        const bool red = threshold == RED_STEP;
        const auto changed = [&](double reach) { return red ? reach > threshold : reach >= threshold - 1e-9; };
        if (!t.started) {
            t = Track();
            t.started = true;
            t.low = t.high = v;
            t.low_saturated = t.high_saturated = saturated;
            return false;
        }
        if (t.direction == 0) {
            if (v < t.low) { t.low = v; t.low_saturated = saturated; }
            if (v > t.high) { t.high = v; t.high_saturated = saturated; }
            if (changed(v - t.low) && counts(red, t.low, t.low_saturated, saturated)) {
                t.direction = 1;
            } else if (changed(t.high - v) && counts(red, v, saturated, t.high_saturated)) {
                t.direction = -1;
            } else {
                return false;
            }
            t.extreme = v;
            t.extreme_saturated = saturated;
            return true;
        }
        if (t.direction > 0) {
            if (v >= t.extreme) {
                t.extreme = v;
                t.extreme_saturated = saturated;
                return false;
            }
            if (!changed(t.extreme - v) || !counts(red, v, saturated, t.extreme_saturated)) return false;
            t.direction = -1;
        } else {
            if (v <= t.extreme) {
                t.extreme = v;
                t.extreme_saturated = saturated;
                return false;
            }
            if (!changed(v - t.extreme) || !counts(red, t.extreme, t.extreme_saturated, saturated)) return false;
            t.direction = 1;
        }
        t.extreme = v;
        t.extreme_saturated = saturated;
        return true;
    }

    // The table of summed counts of blocks with at least `k` changes.
    void sum_blocks_with(int k) {
        const int w = columns_ + 1;
        sums_.assign(static_cast<size_t>(w) * (rows_ + 1), 0);
        for (int y = 0; y < rows_; ++y)
            for (int x = 0; x < columns_; ++x)
                sums_[(y + 1) * w + x + 1] = (counts_[static_cast<size_t>(y) * columns_ + x] >= k ? 1 : 0) +
                                             sums_[y * w + x + 1] + sums_[(y + 1) * w + x] - sums_[y * w + x];
    }

    int in_field(int x, int y) const {
        const int w = columns_ + 1;
        return sums_[(y + field_h_) * w + x + field_w_] - sums_[y * w + x + field_w_] - sums_[(y + field_h_) * w + x] +
               sums_[y * w + x];
    }

    // The largest number of blocks with at least `k` changes in any field.
    int most_in_a_field(int k) {
        sum_blocks_with(k);
        int most = 0;
        for (int y = 0; y + field_h_ <= rows_; ++y)
            for (int x = 0; x + field_w_ <= columns_; ++x) most = std::max(most, in_field(x, y));
        return most;
    }

    // Whether some field holds at least `needed` blocks with at least `k` changes.
    bool some_field_holds(int k, int needed) {
        sum_blocks_with(k);
        for (int y = 0; y + field_h_ <= rows_; ++y)
            for (int x = 0; x + field_w_ <= columns_; ++x)
                if (in_field(x, y) >= needed) return true;
        return false;
    }

    void judge(std::vector<std::deque<double>>& times, double now, double interval, int& most_changes,
               double& worst_area, double& seconds_over) {
        int top = 0;
        for (size_t i = 0; i < times.size(); ++i) {
            auto& q = times[i];
            while (!q.empty() && q.front() <= now - 1.0 + 1e-9) q.pop_front();
            counts_[i] = static_cast<int>(q.size());
            top = std::max(top, counts_[i]);
        }
        const double field = static_cast<double>(field_w_) * field_h_;
        const int needed = static_cast<int>(std::ceil(FIELD_SHARE * field));
        // Fewer blocks have k changes the larger k is: the new record, if any, is found by halving
        // the range between the old record and the top count.
        int low = most_changes, high = top;
        while (low < high) {
            const int k = (low + high + 1) / 2;
            if (some_field_holds(k, needed))
                low = k;
            else
                high = k - 1;
        }
        most_changes = low;
        const double area = top > MOST_CHANGES_A_SECOND ? most_in_a_field(MOST_CHANGES_A_SECOND + 1) / field : 0.0;
        worst_area = std::max(worst_area, area);
        if (area >= FIELD_SHARE) seconds_over += interval;
    }

    int width_, block_, columns_, rows_;
    int field_w_ = 1, field_h_ = 1;
    double linear_[256];
    std::vector<Track> light_, red_;
    std::vector<std::deque<double>> light_times_, red_times_;
    std::vector<int> counts_;
    std::vector<int> sums_;
    double last_seconds_ = 0.0;
    Report report_;
};

}  // namespace flashcount
