#pragma once
// Run-time identity of an event record class, for the bus's class-keyed and alias-keyed sends.
//
// C++ cannot list a class's bases at run time, so an event class that extends another event
// class says so with one line next to its definition:
//
//   struct LevelLoadWithId : LevelLoad { int Id = 0; };
//   template <> struct EventParent<LevelLoadWithId> { using type = LevelLoad; };
//
// The bus walks that chain when a record is sent under a class chosen at run time (an alias, or
// an EventClass value) to check that the record really is one and to adjust its address.
#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>

/// The event class that `T` extends (void for a root). Specialise it for derived event classes.
template <class T>
struct EventParent {
    using type = void;
};

class EventClass {
public:
    /// What the bus knows about one event class; one static instance per class.
    struct Info {
        std::uint32_t index;                  ///< dense number, the bus's slot for this class
        const Info* parent;                   ///< EventParent<T>, or null
        void* (*toParent)(void* record);      ///< record of this class -> its parent subobject
        /// Builds a default record of this class and hands it to `use` (with `context`).
        void (*withNewRecord)(void (*use)(void* context, void* record), void* context);
        std::string (*name)();                ///< readable class name
    };

    /// An invalid value (no class).
    EventClass() = default;

    template <class T>
    static EventClass Of() {
        static_assert(std::is_same_v<T, std::remove_cvref_t<T>>, "event classes are plain class types");
        static_assert(std::is_class_v<T>, "event records are classes");
        using P = typename EventParent<T>::type;
        if constexpr (!std::is_void_v<P>)
            static_assert(std::is_base_of_v<P, T> && !std::is_same_v<P, T>,
                          "EventParent<T> must name a base class of T");
        static const Info info{NextIndex(), ParentInfo<P>(), &ToParent<T, P>, &WithNewRecord<T>, &NameOf<T>};
        return EventClass(&info);
    }

    /// Slot of this class in the bus's tables.
    std::uint32_t Index() const { return info_->index; }
    std::string Name() const { return info_->name(); }
    /// The class this one extends, or an empty value for a root class.
    EventClass Parent() const { return EventClass(info_->parent); }
    bool IsValid() const { return info_ != nullptr; }
    /// True when this class is `base` or extends it (through EventParent declarations).
    bool IsSameOrDerivedFrom(EventClass base) const;
    /// `record` (an object of this class) seen as an object of `base`; null when this class is
    /// neither `base` nor derived from it.
    void* ConvertTo(EventClass base, void* record) const;

    const Info* info() const { return info_; }
    /// Readable form of a compiler type name (std::type_info::name).
    static std::string Demangle(const char* mangled);
    friend bool operator==(EventClass a, EventClass b) { return a.info_ == b.info_; }

private:
    explicit EventClass(const Info* info) : info_(info) {}
    static std::uint32_t NextIndex();

    template <class P>
    static const Info* ParentInfo() {
        if constexpr (std::is_void_v<P>)
            return nullptr;
        else
            return Of<P>().info_;
    }
    template <class T, class P>
    static void* ToParent(void* record) {
        if constexpr (std::is_void_v<P>)
            return record;
        else
            return static_cast<P*>(static_cast<T*>(record));
    }
    template <class T>
    static void WithNewRecord(void (*use)(void* context, void* record), void* context) {
        static_assert(std::is_default_constructible_v<T>, "event records have a parameterless constructor");
        T record{};
        use(context, &record);
    }
    template <class T>
    static std::string NameOf() {
        return Demangle(typeid(T).name());
    }

    const Info* info_ = nullptr;
};
