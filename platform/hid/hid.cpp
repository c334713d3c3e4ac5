/*
 * Lists HID interfaces and reads input reports through hidapi, giving reports with an id byte in
 * front whether or not the device sends one. Callers go through backend(), which picks the hidapi
 * backend or the one put in place by set_backend(). Opening a path reads the node's report
 * descriptor once, and the answer fixes the buffer layout for that device's later reads. A read
 * polls in short waits until data, a failure or cancel() ends it.
 */
#include "platform/hid/hid.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <hidapi/hidapi.h>

#include "platform/text/codepage.h"

#include <atomic>
#include <cwchar>
#include <mutex>

namespace hid {

namespace {

std::string utf8(const wchar_t* w) {
    std::u32string s;
    for (; w && *w; ++w) s += static_cast<char32_t>(*w);
    return text::u32_to_utf8(s);
}

// The report descriptor of a hidraw node, or empty when it cannot be read.
std::vector<std::uint8_t> read_descriptor(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::vector<std::uint8_t> out;
    int size = 0;
    hidraw_report_descriptor d{};
    // The size is checked before it goes into d, because d.value holds no more than
    // HID_MAX_DESCRIPTOR_SIZE bytes and the second ioctl takes the wanted length from d.size.
    if (ioctl(fd, HIDIOCGRDESCSIZE, &size) == 0 && size > 0 && size <= HID_MAX_DESCRIPTOR_SIZE) {
        d.size = static_cast<__u32>(size);
        if (ioctl(fd, HIDIOCGRDESC, &d) == 0) out.assign(d.value, d.value + d.size);
    }
    ::close(fd);
    return out;
}

class HidapiDevice : public Device {
public:
    HidapiDevice(hid_device* d, const std::string& path) : d_(d), path_(path) {
        // A descriptor that cannot be read comes back empty and counts as one without report ids,
        // so reads then put a 0 in front.
        numbered_ = uses_report_ids(read_descriptor(path));
    }
    ~HidapiDevice() override { hid_close(d_); }

    std::string read(std::size_t max) override {
        std::string buf(max, '\0');
        // Without numbered reports the data goes in from buf[1], and buf[0] keeps its zero fill as
        // the id. With max 9, hidapi may store 8 bytes, and a report of 8 gives a string of 9.
        const std::size_t off = numbered_ ? 0 : 1;
        if (max <= off) return {};
        // Short waits, so that cancel() is seen soon: hidapi has no way to
        // break a read that waits.
        while (!cancelled_) {
            // A result of 0 means the 100 ms passed with no report, so the loop looks at
            // cancelled_ again.
            int n = hid_read_timeout(d_, reinterpret_cast<unsigned char*>(buf.data() + off), max - off, 100);
            if (n < 0)
                throw Error("\"" + path_ + "\": не удалось прочитать данные устройства" +
                            (hid_error(d_) ? ": " + utf8(hid_error(d_)) : std::string()));
            if (n > 0) {
                buf.resize(off + static_cast<std::size_t>(n));
                return buf;
            }
        }
        return {};
    }
    void cancel() override { cancelled_ = true; }

private:
    hid_device* d_;
    std::string path_;
    bool numbered_ = false;
    std::atomic<bool> cancelled_{false};
};

class HidapiBackend : public Backend {
public:
    std::vector<DeviceInfo> enumerate() override {
        std::vector<DeviceInfo> out;
        if (!init()) return out;
        hid_device_info* list = hid_enumerate(0, 0);
        for (hid_device_info* i = list; i; i = i->next) {
            if (!i->path || !i->product_string) continue;   // an interface we cannot describe
            out.push_back({i->path, utf8(i->product_string), i->vendor_id, i->product_id, i->release_number});
        }
        hid_free_enumeration(list);
        return out;
    }
    std::unique_ptr<Device> open(const std::string& path) override {
        if (path.empty()) throw Error(NoDeviceText());
        if (!init()) throw Error("\"" + path + "\": не удалось запустить библиотеку устройств HID");
        hid_device* d = hid_open_path(path.c_str());
        if (!d) {
            if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), R_OK) != 0)
                throw Error("\"" + path + "\": нет прав на чтение устройства (их даёт правило udev, см. README)");
            throw Error(NotOpenedText(path));
        }
        return std::make_unique<HidapiDevice>(d, path);
    }

private:
    static bool init() {
        // The static runs hid_init() on first use and keeps its result, so a failed start is not
        // tried again in this process.
        static const bool ok = hid_init() == 0;
        return ok;
    }
};

std::mutex g_mutex;
Backend* g_backend = nullptr;

}  // namespace

Backend& backend() {
    static HidapiBackend hidapi;
    std::lock_guard lock(g_mutex);
    return g_backend ? *g_backend : hidapi;
}

void set_backend(Backend* b) {
    std::lock_guard lock(g_mutex);
    g_backend = b;
}

std::string NoDeviceText() { return "не указано HID-устройство для открытия"; }

std::string NotOpenedText(const std::string& path) { return "\"" + path + "\": устройство не открывается"; }

bool uses_report_ids(const std::vector<std::uint8_t>& d) {
    std::size_t i = 0;
    while (i < d.size()) {
        const std::uint8_t prefix = d[i];
        if (prefix == 0xFE) {   // a long item: its size, its tag, its data
            if (i + 1 >= d.size()) return false;
            i += 3 + d[i + 1];
            continue;
        }
        std::size_t size = prefix & 0x03;
        // Size code 3 stands for four data bytes; 0, 1 and 2 stand for themselves.
        if (size == 3) size = 4;
        // The mask drops the size bits, so 0x85, a Report ID with one data byte, matches as 0x84.
        if ((prefix & 0xFC) == 0x84) return true;   // Report ID, a global item
        i += 1 + size;
    }
    return false;
}

}  // namespace hid
