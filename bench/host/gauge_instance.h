// One gauge on a panel: the host's own copy of the gauge's element tree, with
// its working fields, text buffers and the results of the last update.
#pragma once

#include "bench/host/bitmap.h"
#include "bench/host/gauge_bitmaps.h"
#include "bench/host/host_fields.h"
#include "bench/host/token_store.h"
#include "model/element_kinds.h"
#include "model/gauge_header.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kav::bench {

// What one element showed after the last update.
struct ElementResult {
    ElementKind kind = ElementKind::static_image;
    std::size_t chain_index = 0;  // 0 is the background, in draw order
    std::array<double, 3> axes{}; // needle: value; icon: value; slider, moving: x, y;
                                  // sprite: x, y, angle; as the callbacks or variables gave them
    double rotation = 0;          // needle: degrees clockwise from its bitmap as drawn, (-180, 180]
    struct {
        double x = 0;
        double y = 0;
    } offset; // slider, sprite: pixels, value times scale
    struct {
        double x = 0.5;
        double y = 0.5;
    } travel;                // moving: 0 at the minimum, 1 at the maximum of each range
    double angle = 0;        // sprite: degrees counter-clockwise, angle times its scale
    int32_t image_index = 0; // icon: 0 to icon count - 1
    std::string text;        // string
};

// The host's copy of one element record, of whichever kind.
using ElementRecord = std::variant<StaticElement, NeedleElement, StringElement, SliderElement,
                                   IconElement, MovingElement, SpriteElement>;

// The common part of a record, whatever its kind.
inline const Element& element_of(const ElementRecord& record) {
    return std::visit([](const auto& kind) -> const Element& { return kind.element; }, record);
}
inline Element& element_of(ElementRecord& record) {
    return std::visit([](auto& kind) -> Element& { return kind.element; }, record);
}

// The element-list operations as a gauge instance receives them.
enum class ListOperation { query, install, initialise, update, generate, draw, kill };

// One operation received, with its argument: the resource handle for install,
// the phase for generate, 0 for the others.
struct OperationRecord {
    ListOperation operation;
    uint32_t argument;
    bool operator==(const OperationRecord&) const = default;
};

// An element's callback while the host runs it: the element, by chain index,
// and what the callback gives, an axis or (none) a string's text.
struct ElementCallbackSite {
    std::size_t element = 0;
    std::optional<std::size_t> axis = std::nullopt;
};

class GaugeInstance {
  public:
    static constexpr std::size_t text_buffer_size = 256;

    // Checks the bitmaps the gauge's elements name (check_gauge_bitmaps), then
    // copies the tree below the header's root element, giving each string a
    // text buffer of `text_capacity` bytes (at least 1). The source is the
    // library's and outlives the instance.
    GaugeInstance(GaugeHeader& header, const BitmapSource& bitmaps,
                  std::size_t text_capacity = text_buffer_size);
    ~GaugeInstance();
    GaugeInstance(const GaugeInstance&) = delete;
    GaugeInstance& operator=(const GaugeInstance&) = delete;

    const char* name() const { return header_.name; }
    GaugeHeader& header() const { return header_; }
    // The size of the background bitmap.
    Size size() const { return size_; }
    const BitmapSource& bitmaps() const { return bitmaps_; }

    // The module's own root record, as header routines pass it.
    const Element* source_root() const;

    // Carries out one element-list operation on the whole tree.
    void apply(ListOperation operation, uint32_t argument, const TokenStore& tokens);

    // The last operation_log_length operations received, oldest first.
    static constexpr std::size_t operation_log_length = 64;
    const std::deque<OperationRecord>& operations() const { return operations_; }
    bool killed() const { return killed_; }

    // The element callback the host is in, during an update; none between
    // callbacks.
    const std::optional<ElementCallbackSite>& running_callback() const { return running_; }

    // Results in chain order.
    std::vector<ElementResult> results() const;

    // The instance's copy of element `chain_index`, as callbacks see it.
    Element& element(std::size_t chain_index);
    // The same copy with the fields of its kind, as the host draws it.
    const ElementRecord& record(std::size_t chain_index) const;

    // Bytes in each string's text buffer, the terminating zero included.
    std::size_t text_capacity() const { return text_capacity_; }
    // Whether a callback has written past the end of element `chain_index`'s
    // text buffer: guard bytes follow every buffer and must stay untouched.
    bool text_overrun(std::size_t chain_index) const;

    // Writes every host working field of the gauge's records, the module's
    // (header, elements, calibration rows, mouse rectangles) and the
    // instance's copies, but those the bench itself uses.
    void write_host_fields(HostFieldWriter& writer);

  private:
    struct Node;
    struct Update;

    void copy_tree(Element* source);

    GaugeHeader& header_;
    const BitmapSource& bitmaps_;
    std::size_t text_capacity_;
    Size size_{};
    std::vector<std::unique_ptr<Node>> nodes_; // pre-order: draw order
    std::deque<OperationRecord> operations_;
    bool killed_ = false;
    std::optional<ElementCallbackSite> running_;
};

} // namespace kav::bench
