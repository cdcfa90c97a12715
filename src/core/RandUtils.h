#pragma once
// Random helpers over the engine's seeded generator.
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace Kerfuzz::Utils {

class RandUtils {
public:
    /// min included, max excluded (min when equal); min with an error when max < min.
    static int Range(int min, int max);
    /// Both ends included; min with an error when min > max.
    static float Range(float min, float max);
    /// Sum of elements 0..lastIndex (stops at the end of the list).
    static float SumValues(const std::vector<float>& values, int lastIndex);

    /// A uniformly drawn element, or null with an error for a missing or empty list.
    template <class T>
    static const T* GetRandomObject(const std::vector<T>* list) {
        if (!list || list->empty()) {
            Engine::Log::Error("List is null or empty!!!");
            return nullptr;
        }
        if (list->size() == 1) return &list->front();
        // Every element can come up, the last one included.
        return &(*list)[static_cast<size_t>(Range(0, static_cast<int>(list->size())))];
    }
    template <class T>
    static const T* GetRandomObject(const std::vector<T>& list) {
        return GetRandomObject(&list);
    }

    /// An element drawn with the given weights (same order and length); null for an empty list.
    template <class T>
    static const T* GetRandomValueWithWeight(const std::vector<T>& values, const std::vector<float>& weights) {
        if (values.empty()) {
            Engine::Log::Error("List is null or empty!!!");
            return nullptr;
        }
        const int index = WeightedIndex(weights, static_cast<int>(values.size()));
        return &values[static_cast<size_t>(index)];
    }

    /// Index chosen by the weighted draw (see GetRandomValueWithWeight); `count` is the number of values.
    static int WeightedIndex(const std::vector<float>& weights, int count);
};

}  // namespace Kerfuzz::Utils
