#pragma once

#include <memory>
#include <utility>

namespace Framework::DataStruct {

// A node of LinkedStack, owning the node below it.
template <class T>
class Node {
public:
    Node(T data, std::unique_ptr<Node> previous) : previous(std::move(previous)), data(std::move(data)) {}

    std::unique_ptr<Node> previous;  // none for the bottom node
    T data;
};

}  // namespace Framework::DataStruct
